#include "documents/posting.h"

#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "store/data_store.h"

#include <vector>

namespace zolvar::documents {

using namespace platform::isam;
using runtime::Amount;

namespace {

// What receipts and sales have in common is the scheme; these say where each keeps its values.
struct ReceiptTraits {
    using Header = store::IINCRASE;
    using Line = store::INCRASE;
    static constexpr Direction direction = Direction::Intake;
    static double purchase(const Line& l) { return l.PRICE; }
    static double retail(const Line& l) { return l.PRICE1; }
};

struct SaleTraits {
    using Header = store::DDECRASE;
    using Line = store::DECRASE;
    static constexpr Direction direction = Direction::Issue;
    static double purchase(const Line& l) { return l.PRICE_IN; }
    static double retail(const Line& l) { return l.PRICE_OUT; }
};

// Two lines name one stock row when the row key finds the same row: names without regard to
// letter case, prices equal.
template <class Traits>
bool sameStockRow(const typename Traits::Line& a, const typename Traits::Line& b)
{
    return platform::cp1251::upper(a.NAME.view()) == platform::cp1251::upper(b.NAME.view()) &&
           Traits::purchase(a) == Traits::purchase(b) && Traits::retail(a) == Traits::retail(b);
}

/** One posting: the line file and the stock file in one transaction, the beeps kept until the
 *  commit, and every failure shown once through the standard messages. */
class Run {
public:
    Run(store::DataStore& store, store::TableBase& stock) : m_store(store), m_stock(stock) {}

    /** Show message `code` about `label` for the error `err`; the transaction is rolled back
     *  by its owner. Always 1. */
    int fail(int code, std::string_view label, const Error& err)
    {
        m_store.showError(code, label, err);
        return 1;
    }

    /** Move the stock row of `line` by the state-code table; 0 or 1 (message shown). */
    template <class Traits>
    int move(LineAction action, const typename Traits::Line& line, Amount opened, std::optional<double> wholesale)
    {
        IsamFile& sf = m_stock.file();
        store::VINAP row;
        const int rc = findStockRow(sf, line.NAME, Traits::purchase(line), Traits::retail(line), row);
        if (rc != NoError && rc != RecordNotFound)
            return fail(35, m_stock.label(), sf.lastError());
        const bool found = rc == NoError;
        const Amount s = newStockQuantity(Traits::direction, action, found, Amount::fromReal(row.CALC),
                                          Amount::fromReal(line.CALC), opened);
        if (action == LineAction::Change && !found && s.isZero())
            return 0; // nothing to record: the line's quantity did not change
        StockMovement m;
        m.number = line.NUMBER;
        m.calcUnit = line.CALC_UNIT;
        m.quantity = s;
        // A receipt line brings the wholesale price of its form; a sale leaves the row's own.
        m.wholesale = wholesale ? *wholesale : row.CALC1;
        m.retail = Traits::retail(line);
        m.purchase = Traits::purchase(line);
        m.code = stateCode(action, found);
        m.group = line.SKLAD;
        m.name = line.NAME;
        m.unit = line.UNIT;
        m.unit1 = line.UNIT1;
        const int beeps = fillStockRow(row, m, !found);
        if (found) {
            if (sf.put(&row) != NoError)
                return fail(15, m_stock.label(), sf.lastError());
        } else if (sf.add(&row) != NoError) {
            return fail(14, m_stock.label(), sf.lastError());
        }
        if (beeps)
            m_beeps.push_back(beeps);
        return 0;
    }

    const std::vector<int>& beeps() const { return m_beeps; }

private:
    store::DataStore& m_store;
    store::TableBase& m_stock;
    std::vector<int> m_beeps;
};

} // namespace

Posting::Posting(store::DataStore& store, StockWarnings& warnings) : m_store(store), m_warnings(warnings) {}

int Posting::receiptLine(LineAction action, const store::INCRASE* opened, double wholesale)
{
    return postLine<ReceiptTraits>(action, opened, wholesale);
}

int Posting::saleLine(LineAction action, const store::DECRASE* opened)
{
    return postLine<SaleTraits>(action, opened, std::nullopt);
}

int Posting::deleteReceipt()
{
    return deleteDocument<ReceiptTraits>();
}

int Posting::deleteSale()
{
    return deleteDocument<SaleTraits>();
}

template <class Traits>
int Posting::postLine(LineAction action, const typename Traits::Line* opened, std::optional<double> wholesale)
{
    using Line = typename Traits::Line;
    auto& lines = m_store.open<Line>();
    auto& stock = m_store.open<store::VINAP>();
    IsamFile& lf = lines.file();
    Line& line = lines.rec();
    Run run(m_store, stock);
    const int messageCode = action == LineAction::Insert ? 14 : action == LineAction::Change ? 15 : 17;

    Transaction txn{&lf, &stock.file()};
    if (txn.status() != NoError)
        return run.fail(messageCode, lines.label(), txn.lastError());

    // The line first: a line changed at another station stops everything before the stock
    // is touched.
    int rc = NoError;
    switch (action) {
    case LineAction::Insert:
        rc = lf.add(&line);
        break;
    case LineAction::Change:
        rc = lf.put(&line);
        break;
    case LineAction::Delete:
        // Delete what is in the file now (and move the stock by that).
        rc = lf.reget(&line);
        if (rc == NoError)
            rc = lf.erase();
        break;
    }
    if (rc != NoError) {
        const Error err = lf.lastError();
        txn.rollback();
        if (action == LineAction::Change && rc == RecordChanged)
            return m_store.updateFailed(lines, err, true);
        return run.fail(messageCode, lines.label(), err);
    }

    const Amount q = opened ? Amount::fromReal(opened->CALC) : Amount();
    if (action == LineAction::Change && opened && !sameStockRow<Traits>(*opened, line)) {
        // The old quantity leaves the row of the old values, the new one enters the row of the
        // new values.
        if (run.template move<Traits>(LineAction::Delete, *opened, q, std::nullopt))
            return 1;
        if (run.template move<Traits>(LineAction::Insert, line, Amount(), wholesale))
            return 1;
    } else {
        const Amount openedQ = action == LineAction::Insert ? Amount()
                             : action == LineAction::Delete ? Amount::fromReal(line.CALC) : q;
        if (run.template move<Traits>(action, line, openedQ, wholesale))
            return 1;
    }
    if (txn.commit() != NoError)
        return run.fail(messageCode, lines.label(), txn.lastError());
    for (int b : run.beeps())
        m_warnings.beep(b);
    return 0;
}

template <class Traits>
int Posting::deleteDocument()
{
    using Header = typename Traits::Header;
    using Line = typename Traits::Line;
    auto& header = m_store.open<Header>();
    auto& lines = m_store.open<Line>();
    auto& stock = m_store.open<store::VINAP>();
    IsamFile& hf = header.file();
    IsamFile& lf = lines.file();
    Run run(m_store, stock);

    Transaction txn{&hf, &lf, &stock.file()};
    if (txn.status() != NoError)
        return run.fail(17, header.label(), txn.lastError());
    if (hf.reget(header.buffer()) != NoError)
        return run.fail(35, header.label(), hf.lastError());
    const auto docId = header.rec().DOCID;

    static const int keyDocId = Line::layout().keyIndex("KEY_DOCID");
    Line line;
    lf.clearRecord(&line);
    line.DOCID = docId;
    int rc = lf.setAt(keyDocId, &line);
    while (rc == NoError) {
        rc = lf.next(&line);
        if (rc != NoError || line.DOCID != docId)
            break;
        // The row keeps its own wholesale price: it is what the line form would show.
        if (run.template move<Traits>(LineAction::Delete, line, Amount::fromReal(line.CALC), std::nullopt))
            return 1;
        if (lf.erase() != NoError)
            return run.fail(17, lines.label(), lf.lastError());
    }
    if (rc != NoError && rc != RecordNotAvailable)
        return run.fail(35, lines.label(), lf.lastError());
    if (hf.erase() != NoError)
        return run.fail(17, header.label(), hf.lastError());
    if (txn.commit() != NoError)
        return run.fail(17, header.label(), txn.lastError());
    for (int b : run.beeps())
        m_warnings.beep(b);
    return 0;
}

} // namespace zolvar::documents
