#include "store/numbering.h"

#include "platform/isam/transaction.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace zolvar::store {

using namespace platform::isam;

Numbering::Numbering(DataStore& store, TableBase& table, int key)
    : m_store(store), m_table(table), m_key(key)
{
    const auto& layout = table.layout();
    if (key < 0 || key >= static_cast<int>(layout.keys.size()))
        throw std::invalid_argument("numbering needs a key of the table");
    const auto& f = layout.fields[layout.keys[key].components[0]];
    if (f.type != platform::FieldType::Long && f.type != platform::FieldType::Short)
        throw std::invalid_argument("numbering needs a LONG or SHORT first key component");
    m_offset = f.offset;
    m_short = f.type == platform::FieldType::Short;
}

std::int32_t Numbering::field(const void* record) const
{
    const char* at = static_cast<const char*>(record) + m_offset;
    if (m_short) {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void Numbering::setField(void* record, std::int32_t value) const
{
    char* at = static_cast<char*>(record) + m_offset;
    if (m_short) {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(at, &v, sizeof v);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

std::int32_t Numbering::reserve()
{
    IsamFile& f = m_table.file();
    const std::size_t size = m_table.layout().structSize;
    std::vector<char> prepared(size), scratch(size);
    std::memcpy(prepared.data(), m_table.buffer(), size);

    // A client number is a SHORT: its number space ends at 32767, not at the LONG's end.
    const std::int32_t last = m_short ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    for (int duplicates = 0, failures = 0;;) {
        // Reading the last number and adding the record are one write transaction, so another
        // workstation cannot take the same number in between. Inside a larger operation (a
        // document posted with its lines) this is a savepoint of that operation's transaction.
        Transaction txn{&f};
        int rc = txn.status();
        std::int32_t next = 1;
        if (rc == NoError) {
            rc = f.setBefore(m_key);
            if (rc == NoError)
                rc = f.previous(scratch.data());
            if (rc == NoError)
                next = field(scratch.data()) >= last ? 0 : field(scratch.data()) + 1;
            else if (rc == RecordNotAvailable)
                rc = NoError;
            if (rc == NoError && next <= 0) {
                // The number space is used up: report it rather than wrap round to a number
                // that may still be in use.
                rc = DuplicateKey;
            }
        }
        Error err = txn.status() != NoError ? txn.lastError() : f.lastError();
        if (rc == NoError) {
            std::memcpy(m_table.buffer(), prepared.data(), size);
            setField(m_table.buffer(), next);
            rc = f.add(m_table.buffer());
            if (rc == NoError) {
                const std::int64_t rowId = f.position().rowId;
                rc = txn.commit();
                if (rc == NoError) {
                    m_number = next;
                    m_rowId = rowId;
                    return next;
                }
                err = txn.lastError();
            } else {
                err = f.lastError();
            }
        }
        if (err.code == NoError)
            err = Error{rc, {}, 0, {}};
        txn.rollback();
        std::memcpy(m_table.buffer(), prepared.data(), size);
        if (err.code == DuplicateKey && next > 0 && ++duplicates < 100)
            continue;
        if (err.code != DuplicateKey && ++failures < m_attempts)
            continue;
        duplicates = 0;
        failures = 0;
        m_store.saveError(err);
        if (m_store.message(25) != Button::Retry)
            return 0;
    }
}

int Numbering::release()
{
    if (m_number == 0)
        return 0;
    IsamFile& f = m_table.file();
    // Find the reserved record by its number and row: the key may allow duplicates.
    m_table.clearBuffer();
    setField(m_table.buffer(), m_number);
    int rc = f.setAt(m_key, m_table.buffer());
    while (rc == NoError) {
        rc = f.next(m_table.buffer());
        if (rc != NoError || field(m_table.buffer()) != m_number)
            break;
        if (f.position().rowId == m_rowId) {
            rc = f.erase();
            if (rc == NoError) {
                m_number = 0;
                return 0;
            }
            break;
        }
    }
    if (rc == RecordNotAvailable || (rc == NoError)) {
        // Gone already (removed by another workstation): nothing left to undo.
        m_number = 0;
        return 0;
    }
    m_store.saveError(f.lastError().code ? f.lastError() : Error{rc, {}, 0, {}});
    m_store.message(17, m_table.label());
    return 1;
}

} // namespace zolvar::store
