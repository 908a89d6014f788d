/*
 * Turns the driver's result of an add or a put into a WriteResult and the store's standard
 * messages. Both writes send a duplicate key through duplicate(), which works out which key
 * refused, names it through the describer and returns its index; keyFirstField() turns that index
 * into the field a form focuses. An update loops: a failure that is neither a duplicate nor a
 * change check saves the error and asks, and Yes repeats the put with the same buffer.
 */
#include "store/record_writer.h"

namespace zolvar::store {

using namespace platform::isam;

namespace {

// Prefers the file's detailed last error; when the driver left none, it wraps the bare return
// code, so the code tested by the caller is never zero after a failure.
Error errorOf(IsamFile& f, int rc)
{
    return f.lastError().code ? f.lastError() : Error{rc, {}, 0, {}};
}

} // namespace

WriteResult RecordWriter::add()
{
    IsamFile& f = m_table.file();
    const int rc = f.add(m_table.buffer());
    if (rc == NoError)
        return {WriteStatus::Written};
    const Error err = errorOf(f, rc);
    if (err.code == DuplicateKey)
        return duplicate(err);
    m_store.saveError(err);
    m_store.message(14);
    return {WriteStatus::Failed};
}

WriteResult RecordWriter::update()
{
    IsamFile& f = m_table.file();
    for (;;) {
        const int rc = f.put(m_table.buffer());
        if (rc == NoError)
            return {WriteStatus::Written};
        const Error err = errorOf(f, rc);
        if (err.code == DuplicateKey)
            return duplicate(err);
        if (err.code == RecordChanged) {
            // Show the user what the other station wrote, and check the next update against it.
            m_store.updateFailed(m_table, err, true);
            return {WriteStatus::Changed};
        }
        m_store.saveError(err);
        if (m_store.message(16) != Button::Yes)
            return {WriteStatus::Failed};
    }
}

WriteResult RecordWriter::duplicate(const Error& error)
{
    m_store.saveError(error);
    // A key name that keyIndex() does not know gives a negative index and falls into the search
    // below, just like an empty name.
    int key = error.keyName.empty() ? -1 : m_table.layout().keyIndex(error.keyName);
    if (key < 0) {
        // The driver did not say which: the first unique key is the one a form can break.
        const auto& keys = m_table.layout().keys;
        for (std::size_t i = 0; i < keys.size() && key < 0; ++i)
            if (keys[i].unique)
                key = static_cast<int>(i);
    }
    // With no key found at all, the driver's own name (possibly empty) is still passed through the
    // describer, and the result carries key -1.
    std::string name = key >= 0 ? std::string(m_table.layout().keys[static_cast<std::size_t>(key)].name) : error.keyName;
    if (m_describe)
        name = m_describe(name);
    m_store.message(24, name);
    return {WriteStatus::Duplicate, key};
}

int RecordWriter::keyFirstField(int key) const
{
    const auto& keys = m_table.layout().keys;
    if (key < 0 || static_cast<std::size_t>(key) >= keys.size() || keys[static_cast<std::size_t>(key)].count == 0)
        return -1;
    return keys[static_cast<std::size_t>(key)].components[0];
}

} // namespace zolvar::store
