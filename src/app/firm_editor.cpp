/*
 * Holds the firm form's working copy of the FIRMA record beside a snapshot taken when the form
 * opened, plus the flags and precision values copied from the working context. save pushes the
 * preferences back to the context first. It writes the record only when its bytes differ from the
 * snapshot, and reloads the record when another workstation changed it. previousValue reads a
 * field's bytes out of either record by the table layout.
 */
#include "app/firm_editor.h"

#include "app/app_settings.h"
#include "platform/codepage.h"
#include "store/record_writer.h"

#include <cstring>

namespace zolvar::app {

namespace {

bool sameRecord(const store::FIRMA& a, const store::FIRMA& b)
{
    // Every field is a fixed character array: the struct has no padding to compare.
    static_assert(sizeof(store::FIRMA) == 45 * 15 + 12 + 16 * 4 + 20 * 8);
    // A byte comparison: one changed character in any field, trailing blanks included, counts as a
    // change.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

FirmEditor::FirmEditor(store::DataStore& store, WorkingContext& ctx, bool hasRecord,
                       std::optional<store::FIRMA>& previous)
    : m_store(store), m_ctx(ctx), m_hasRecord(hasRecord), m_previous(previous)
{
    m_record = store.table<store::FIRMA>().rec();
    m_original = m_record;
    flags = decodeFirmFlags(m_record.STRINGV8.raw());
    // An empty context name reaches the form already as the default text.
    preferences.baseCurrencyName = baseCurrencyOrDefault(ctx.baseCurrencyName);
    preferences.language = ctx.language;
    preferences.prcA = ctx.prcA;
    preferences.prcB = ctx.prcB;
    preferences.clcA = ctx.clcA;
    preferences.clcB = ctx.clcB;
}

bool FirmEditor::repeatMatches(std::string_view password, std::string_view repeat)
{
    // Only trailing blanks are cut: "abc " matches "abc", while "Abc" does not.
    return runtime::clip(password) == runtime::clip(repeat);
}

const std::string& FirmEditor::mismatchText()
{
    static const std::string kText = "Вы ввели не верный пароль!|Повторите ввод с начала! ";
    return kText;
}

std::string FirmEditor::pricePicture() const
{
    return numberPicture(preferences.prcA, preferences.prcB);
}

std::string FirmEditor::quantityPicture() const
{
    return numberPicture(preferences.clcA, preferences.clcB);
}

FirmEditor::SaveResult FirmEditor::save()
{
    encodeFirmFlags(m_record.STRINGV8, flags);

    // The preferences reach the context before the unchanged check, so they apply even when the
    // record is not written.
    m_ctx.language = preferences.language;
    writeLanguage(m_store.profile(), preferences.language);
    m_ctx.baseCurrencyName = baseCurrencyOrDefault(preferences.baseCurrencyName);
    m_ctx.prcA = preferences.prcA;
    m_ctx.prcB = preferences.prcB;
    m_ctx.clcA = preferences.clcA;
    m_ctx.clcB = preferences.clcB;
    m_ctx.rebuildPictures();
    m_ctx.flags = flags;

    // Without a stored record the comparison is skipped, and the cleared record is written anyway.
    if (m_hasRecord && sameRecord(m_record, m_original))
        return SaveResult::Unchanged;

    auto& t = m_store.table<store::FIRMA>();
    t.rec() = m_record;
    // The record went missing while the program ran: what the user typed is kept as the
    // firm record rather than dropped.
    const store::WriteResult written = store::RecordWriter(m_store, t).write(!m_hasRecord);
    switch (written.status) {
    case store::WriteStatus::Written: m_hasRecord = true; break;
    case store::WriteStatus::Changed:
        // The form's copy and the snapshot both become the other workstation's record, so a second
        // OK compares against that record.
        m_record = t.rec();
        m_original = m_record;
        flags = decodeFirmFlags(m_record.STRINGV8.raw());
        return SaveResult::ChangedElsewhere;
    default: return SaveResult::Failed;
    }
    m_original = m_record;
    // Only a written record updates the caller's previous record. A failure leaves the snapshot as
    // it was, so the next OK tries again.
    m_previous = m_record;
    return SaveResult::Saved;
}

std::optional<std::string> FirmEditor::previousValue(std::string_view field) const
{
    const auto& layout = store::FIRMA::layout();
    const int index = layout.fieldIndex(field);
    if (index < 0)
        return std::nullopt;
    const platform::FieldDesc& f = layout.fields[static_cast<std::size_t>(index)];
    const store::FIRMA& source = m_previous ? *m_previous : m_original;
    // The field's bytes are read straight from the struct at the layout's offset and width, which
    // relies on FIRMA's memory matching that layout.
    const char* bytes = reinterpret_cast<const char*>(&source) + f.offset;
    return std::string(runtime::clip(std::string_view(bytes, f.width)));
}

} // namespace zolvar::app
