/*
 * Turns one JSON document into a posted receipt or sale. importAs is written once and instantiated
 * for the Receipt and Sale traits. It first checks and completes the header and every line in
 * memory, without writing anything. Then it reserves a number and, in one transaction over the
 * header, line and stock tables, posts each line through Posting and puts the header. A refusal
 * returns id 0 with a UTF-8 reason. Client and stock lookups read into records of their own.
 */
#include "documents/document_import.h"

#include "documents/posting.h"
#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "runtime/amount.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "store/record_json.h"

#include <vector>

namespace zolvar::documents {

using namespace platform::isam;
using platform::cp1251::operator""_cp;
using runtime::Amount;

namespace {

// The name is kept in UTF-8 here and converted to Windows-1251 before it is compared with stored
// client names.
constexpr std::string_view kAnonymousBuyer = "ПРОЧИЕ";

std::optional<store::PRIVAT> clientByNumber(store::DataStore& store, std::int16_t number)
{
    auto& t = store.open<store::PRIVAT>();
    store::PRIVAT c;
    t.file().clearRecord(&c);
    c.NAME_IDX = number;
    // Any failure of the lookup, not just a missing key, reads as no such client.
    if (t.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"), &c) != NoError)
        return std::nullopt;
    return c;
}

std::optional<store::PRIVAT> clientByName(store::DataStore& store, std::string_view cp1251Name)
{
    auto& t = store.open<store::PRIVAT>();
    store::PRIVAT c;
    t.file().clearRecord(&c);
    c.NAME.assign(cp1251Name);
    if (t.file().get(store::PRIVAT::layout().keyIndex("KEY_NAME"), &c) != NoError)
        return std::nullopt;
    return c;
}

std::optional<store::VINAP> stockRow(store::DataStore& store, const runtime::FixedString<30>& name, double price,
                                     double price1)
{
    store::VINAP r;
    if (findStockRow(store.open<store::VINAP>().file(), name, price, price1, r) != NoError)
        return std::nullopt;
    return r;
}

/** The object without the members that are not fields; "" or what is wrong. */
std::string fieldsInto(const platform::RecordLayout& layout, nlohmann::json object,
                       std::initializer_list<const char*> notFields, std::initializer_list<const char*> computed, void* buf)
{
    // object is taken by value, so removing the non-field members does not change the caller's
    // JSON.
    for (const char* name : notFields)
        object.erase(name);
    // Fields that the import computes itself, such as ids, numbers and totals, refuse the document
    // when they are given.
    for (const char* name : computed)
        if (object.contains(name))
            return std::string(name) + " is not given but computed";
    return store::jsonToRecord(layout, object, buf);
}

struct Receipt {
    using Header = store::IINCRASE;
    using Line = store::INCRASE;
    static constexpr const char* kind = "receipt";
    static constexpr const char* prefix = "IIN:";
};

struct Sale {
    using Header = store::DDECRASE;
    using Line = store::DECRASE;
    static constexpr const char* kind = "sale";
    static constexpr const char* prefix = "DDE:";
};

template <class Kind>
ImportResult importAs(store::DataStore& store, const nlohmann::json& doc, std::int32_t workingDate,
                      StockWarnings& warnings)
{
    using Header = typename Kind::Header;
    using Line = typename Kind::Line;
    constexpr bool isSale = std::is_same_v<Kind, Sale>;
    ImportResult result;
    result.kind = Kind::kind;
    auto refuse = [&](std::string why) {
        result.id = 0;
        result.error = std::move(why);
        return result;
    };

    // ---- the header, checked before anything is written
    auto& headers = store.open<Header>();
    Header header;
    headers.file().clearRecord(&header);
    std::string why = isSale ? fieldsInto(Header::layout(), doc, {"kind", "lines"},
                                          {"DDE:DOCID", "DDE:SUMMA", "DDE:DOCNUMBER"}, &header)
                             : fieldsInto(Header::layout(), doc, {"kind", "lines"},
                                          {"IIN:DOCID", "IIN:SUMMA", "IIN:SUMMA1", "IIN:DOCNUMBER"}, &header);
    if (!why.empty())
        return refuse(why);
    // A header without a date takes the working date; either way the date must then fall in the
    // store's year.
    if (header.DATE == 0)
        header.DATE = workingDate;
    if (runtime::yearOf(header.DATE) != store.year())
        return refuse(std::string(Kind::prefix) + "DATE lies outside the working year " + std::to_string(store.year()));
    bool anonymous = false;
    // A client number of 0 means no client was given.
    if (header.PRV_IDX == 0) {
        if constexpr (isSale) {
            const auto c = clientByName(store, platform::cp1251::fromUtf8(kAnonymousBuyer));
            // A found client whose NAME_IDX is 0 counts as absent, because 0 would mean no buyer
            // again.
            if (!c || c->NAME_IDX == 0)
                return refuse("no buyer: give DDE:PRV_IDX (there is no client ПРОЧИЕ)");
            header.PRV_IDX = c->NAME_IDX;
            anonymous = true;
        } else {
            return refuse("no supplier: give IIN:PRV_IDX");
        }
    } else {
        const auto c = clientByNumber(store, header.PRV_IDX);
        if (!c)
            return refuse("unknown client number " + std::to_string(header.PRV_IDX));
        // A buyer given by number is treated as anonymous too when its name is ПРОЧИЕ.
        anonymous = c->NAME.view() == platform::cp1251::fromUtf8(kAnonymousBuyer);
    }
    // A missing return date is the document date for a sale. For a receipt it is the date plus the
    // days from Other/IncDateReturn, 7 by default, so day 1000 becomes day 1007.
    if (header.DATE_RET == 0) {
        if constexpr (isSale)
            header.DATE_RET = header.DATE;
        else
            header.DATE_RET = header.DATE + store.profile().readInt("Other", "IncDateReturn", 7);
    }
    if constexpr (!isSale)
        header.TIME = runtime::clockNow();

    // ---- the lines, checked and completed
    const nlohmann::json lines = doc.contains("lines") ? doc["lines"] : nlohmann::json::array();
    if (!lines.is_array())
        return refuse("\"lines\" must be an array");
    struct Pending {
        Line line;
        double wholesale;
    };
    std::vector<Pending> pending;
    Amount total, retailTotal;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "goods line " + std::to_string(i + 1) + ": ";
        const nlohmann::json& object = lines[i];
        // Value-initialising the pending line leaves wholesale at 0 when neither the JSON nor a
        // stock row supplies it.
        Pending p{};
        Line& l = p.line;
        store.open<Line>().file().clearRecord(&l);
        // "wholesale" is removed before the line is read into the record, because it is not a
        // field of a receipt line.
        why = isSale ? fieldsInto(Line::layout(), object, {}, {"DEC:SUMMA", "DEC:DOCID"}, &l)
                     : fieldsInto(Line::layout(), object, {"wholesale"}, {"INC:SUMMA", "INC:DOCID"}, &l);
        if (!why.empty())
            return refuse(where + why);
        if (l.NAME.view().empty())
            return refuse(where + "blank goods name");
        if constexpr (isSale) {
            // Without its own price, a sale line sells at the retail price PRICE_OUT.
            if (!object.contains("DEC:PRICE"))
                l.PRICE = l.PRICE_OUT;
            // The stock row is found by name, purchase price and retail price. When there is none,
            // the line keeps the goods id, group and units given in the JSON, or blank ones.
            if (const auto row = stockRow(store, l.NAME, l.PRICE_IN, l.PRICE_OUT)) {
                // As the line form does after a choice in the stock list.
                if (!object.contains("DEC:NUMBER"))
                    l.NUMBER = row->NUMBER;
                if (!object.contains("DEC:SKLAD"))
                    l.SKLAD = row->SKLAD;
                if (!object.contains("DEC:UNIT"))
                    l.UNIT = row->UNIT;
                if (!object.contains("DEC:UNIT1"))
                    l.UNIT1 = row->UNIT1;
                if (!object.contains("DEC:CALC_UNIT"))
                    l.CALC_UNIT = row->CALC_UNIT;
            }
            // When the header carries a DOCUMENT text, the second quantity CALC1 copies CALC.
            if (!header.DOCUMENT.view().empty())
                l.CALC1 = l.CALC;
            // The sum is computed in Amount and only then turned into a real number. For example,
            // 12.50 × 4 gives 50.00.
            l.SUMMA = Amount::fromReal(l.PRICE).times(Amount::fromReal(l.CALC)).toReal();
            total += Amount::fromReal(l.SUMMA);
        } else {
            // A receipt line is refused only when both quantities are zero; the sum below still
            // uses CALC alone.
            if (l.CALC == 0 && l.CALC1 == 0)
                return refuse(where + "no quantity (INC:CALC)");
            if (object.contains("wholesale")) {
                if (!object["wholesale"].is_number())
                    return refuse(where + "wholesale: a number expected");
                p.wholesale = object["wholesale"].template get<double>();
            } else if (const auto row = stockRow(store, l.NAME, l.PRICE, l.PRICE1)) {
                p.wholesale = row->CALC1;
            }
            l.SUMMA = Amount::fromReal(l.PRICE).times(Amount::fromReal(l.CALC)).toReal();
            total += Amount::fromReal(l.SUMMA);
            // The retail total uses the retail price PRICE1 against the same quantity, CALC.
            retailTotal += Amount::fromReal(l.PRICE1).times(Amount::fromReal(l.CALC));
        }
        // A package size under 100, which is under one piece, is raised to 100.
        if (l.CALC_UNIT < 100)
            l.CALC_UNIT = 100;
        l.DATE = header.DATE;
        l.PRV_IDX = header.PRV_IDX;
        l.TIME = runtime::clockNow();
        pending.push_back(p);
    }
    header.SUMMA = total.toReal();
    if constexpr (isSale) {
        // For a named buyer, SUMMA1 stays as the JSON gave it, because it is not in the sale's
        // computed list.
        if (anonymous)
            header.SUMMA1 = header.SUMMA; // an anonymous buyer always pays in full
    } else {
        header.SUMMA1 = retailTotal.toReal();
    }

    // ---- written in one transaction: header, lines, stock
    auto& lineTable = store.open<Line>();
    auto& stock = store.open<store::VINAP>();
    // Nothing is written before this point, so every earlier refusal leaves the tables untouched.
    Transaction txn{&headers.file(), &lineTable.file(), &stock.file()};
    if (txn.status() != NoError)
        return refuse(std::string("the tables cannot be written now: ") + errorText(txn.status()) + " " +
                      txn.lastError().fsText);
    store::Numbering numbering(store, headers, Header::layout().keyIndex("KEY_DOCID"));
    headers.rec() = header;
    // The id is reserved with the header already in the table's buffer.
    const std::int32_t id = numbering.reserve();
    if (id == 0)
        return refuse("no document number could be taken");
    // The document's number text is the decimal id, so id 42 becomes "42".
    headers.rec().DOCNUMBER.assign(std::to_string(id));
    Posting posting(store, warnings);
    for (Pending& p : pending) {
        p.line.DOCID = id;
        // Posting reads the line from the line table's current record, so each pending line is
        // copied there first.
        lineTable.rec() = p.line;
        const int rc = isSale ? posting.saleLine(LineAction::Insert, nullptr)
                              : posting.receiptLine(LineAction::Insert, nullptr, p.wholesale);
        if (rc != 0)
            return refuse("a line or its stock row could not be written (see the message above)");
    }
    // The header is put only after all its lines and stock movements have been written.
    if (headers.file().put(headers.buffer()) != NoError)
        return refuse(std::string("the header could not be written: ") + errorText(headers.file().lastError().code));
    if (txn.commit() != NoError)
        return refuse(std::string("the document could not be committed: ") + errorText(txn.lastError().code) + " " +
                      txn.lastError().fsText);
    // The reserved number is kept only after the commit has succeeded.
    numbering.keep();
    result.id = id;
    return result;
}

} // namespace

ImportResult importDocument(store::DataStore& store, const nlohmann::json& document, std::int32_t workingDate,
                            StockWarnings& warnings)
{
    // These refusals leave kind empty because the document's kind is not yet known.
    if (!document.is_object())
        return {0, {}, "a JSON object expected"};
    const auto kind = document.find("kind");
    if (kind == document.end() || !kind->is_string())
        return {0, {}, "\"kind\" must be \"receipt\" or \"sale\""};
    if (*kind == "receipt")
        return importAs<Receipt>(store, document, workingDate, warnings);
    if (*kind == "sale")
        return importAs<Sale>(store, document, workingDate, warnings);
    return {0, {}, "\"kind\" must be \"receipt\" or \"sale\""};
}

} // namespace zolvar::documents
