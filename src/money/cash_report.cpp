/*
 * Builds the daily cash report for one account and day from that day's sales and movements. It
 * replaces the whole report table with the new lines inside one transaction over the report,
 * movement, sales and client tables. Sales give the cash taken, the sales volume, the cash paid
 * out for goods and each client's debt for the day. Movements of the account give expenses, income
 * and the two tables. The old lines are cleared and the new ones added only after every read has
 * succeeded, and the commit makes the change.
 */
#include "money/cash_report.h"

#include "money/debts.h"
#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "runtime/amount.h"
#include "runtime/fixed_string.h"
#include "runtime/picture.h"
#include "store/data_store.h"

#include <map>
#include <vector>

namespace zolvar::money {

using namespace platform::isam;
using runtime::Amount;
using platform::cp1251::operator""_cp;

namespace {

// Picture formatting of the exact amount. The debt totals use a wider picture.
std::string number(Amount a, std::string_view picture = "n-_13.2B")
{
    return runtime::formatPicture(a.toReal(), picture);
}

/** Text cut or blank-padded to `width` (Windows-1251). */
std::string column(std::string_view text, std::size_t width)
{
    std::string s(runtime::clip(text).substr(0, width));
    s.resize(width, ' ');
    return s;
}

bool counts(const store::KASSA& k)
{
    // Movements flagged KKM, and those whose payer name starts with "_", are left out of every sum
    // and table.
    return k.KKM == 0 && !k.NAME.view().starts_with('_');
}

int failed(store::DataStore& store, int code, std::string_view label, const Error& err)
{
    store.showError(code, label, err);
    return -1;
}

} // namespace

int writeCashReport(store::DataStore& store, const CashReportRequest& r, double* computedCash)
{
    auto& report = store.open<store::MREPORT>();
    auto& movements = store.open<store::KASSA>();
    auto& sales = store.open<store::DDECRASE>();
    auto& clients = store.open<store::PRIVAT>();
    IsamFile& mf = report.file();
    IsamFile& kf = movements.file();
    IsamFile& sf = sales.file();
    IsamFile& cf = clients.file();

    Transaction txn{&mf, &kf, &sf, &cf};
    if (txn.status() != NoError)
        return failed(store, 14, report.label(), txn.lastError());

    // The day's sales.
    Amount taken, volume, paidForGoods;
    std::map<std::int16_t, Amount> dayDebts;
    store::DDECRASE d;
    sf.clearRecord(&d);
    d.DATE = r.date;
    // setAt starts at the first sale of the date. The loop ends at the first sale of another date
    // or at the end of the table.
    int rc = sf.setAt(store::DDECRASE::layout().keyIndex("KEY_DATE"), &d);
    while (rc == NoError && (rc = sf.next(&d)) == NoError && d.DATE == r.date) {
        const Amount due = Amount::fromReal(d.SUMMA), paid = Amount::fromReal(d.SUMMA1);
        taken += paid;
        volume += due;
        // A negative payment is cash paid out for goods. It also lowers the cash taken.
        if (paid.isNegative())
            paidForGoods += paid;
        if (d.PRV_IDX != 0)
            dayDebts[d.PRV_IDX] += due - paid;
    }
    if (rc != NoError && rc != RecordNotAvailable)
        return failed(store, 35, sales.label(), sf.lastError());

    // The day's movements of the account.
    Amount expenses, income;
    std::vector<store::KASSA> day;
    store::KASSA k;
    kf.clearRecord(&k);
    k.DATE = r.date;
    rc = kf.setAt(store::KASSA::layout().keyIndex("KEY_DATE"), &k);
    // Every movement of the date is read, and only the counted ones of this account are summed and
    // kept for the tables.
    while (rc == NoError && (rc = kf.next(&k)) == NoError && k.DATE == r.date) {
        if (k.KASNUMBER != r.account || !counts(k))
            continue;
        expenses += Amount::fromReal(k.SUMMA);
        income += Amount::fromReal(k.SUMMA1);
        day.push_back(k);
    }
    if (rc != NoError && rc != RecordNotAvailable)
        return failed(store, 35, movements.label(), kf.lastError());

    std::vector<std::string> lines;
    // For example, 1000 taken, 200 expenses and 50 income give 850 computed.
    const Amount computed = taken - expenses + income;
    const Amount counted = Amount::fromReal(r.countedCash);
    lines.push_back(" Кассовый отчет за "_cp + runtime::formatPicture(r.date, "d6"));
    const std::pair<const char*, Amount> figures[] = {
        {" Объем продаж             :", volume},     {" Под реализацию           :", volume - taken},
        {" Продано за наличные      :", taken},      {" Расходы из кассы         :", expenses},
        {" Выдано из кассы за товар :", paidForGoods}, {" Приход в кассу           :", income},
        {" Посчитанная сумма в кассе:", computed},   {" Сумма денег в кассе      :", counted},
        {" Разница посчит.-машина   :", computed - counted},
    };
    for (const auto& [label, value] : figures)
        lines.push_back(platform::cp1251::fromUtf8(label) + number(value));

    const std::string heading = "| ФИО(фирма)                   |   Сумма     |      Примечание              |"_cp;
    lines.push_back(std::string(heading.size(), '-'));
    // One table serves both directions: expense picks SUMMA, otherwise SUMMA1. A movement with 0
    // in that column is left out of that table.
    auto table = [&](const char* title, bool expense) {
        lines.push_back(platform::cp1251::fromUtf8(title) + std::string(runtime::clip(r.accountName)));
        lines.push_back(heading);
        Amount total;
        for (const store::KASSA& m : day) {
            const Amount a = Amount::fromReal(expense ? m.SUMMA : m.SUMMA1);
            if (a.isZero())
                continue;
            total += a;
            // The note falls back from the document to the descriptor, then to the type name,
            // taking the first that is not empty.
            std::string_view note = m.DOCUMENT.view();
            if (note.empty())
                note = m.DESCRIPTOR.view();
            if (note.empty())
                note = m.NAME1.view();
            lines.push_back("|" + column(m.NAME.view(), 30) + "|" + number(a) + "|" + column(note, 30) + "|");
        }
        lines.push_back("|                       Итого:"_cp + number(total, "n-_15.2B"));
    };
    table("| Расход по счету      ", true);
    table("| Приход по счету      ", false);

    lines.push_back("| Список долгов за день"_cp);
    lines.push_back("| ФИО(фирма)                   |    Сумма    | Долг всего  | Телефон        |"_cp);
    static const int byNumber = store::PRIVAT::layout().keyIndex("KEY_NAME_IDX");
    // A client whose debts for the day cancel to 0 gets no line.
    for (const auto& [client, debt] : dayDebts) {
        if (debt.isZero())
            continue;
        store::PRIVAT c;
        cf.clearRecord(&c);
        c.NAME_IDX = client;
        // On RecordNotFound the line is still written, using the cleared record with only the
        // client number set.
        const int found = cf.get(byNumber, &c);
        if (found != NoError && found != RecordNotFound)
            return failed(store, 35, clients.label(), cf.lastError());
        lines.push_back("|" + column(c.NAME.view(), 30) + "|" + number(debt) + "|" + number(balanceOf(c)) + "|" +
                        column(c.TELEPH.view(), 16) + "|");
    }

    // The new report replaces the old one whole. The lines are numbered from 1: MRE:KEY_ID is an
    // optional key, which leaves a record numbered 0 out, and the report is printed in its order.
    if (mf.clearFile() != NoError)
        return failed(store, 14, report.label(), mf.lastError());
    // The lines are added in the order they were built, with numbers starting at 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        store::MREPORT line;
        mf.clearRecord(&line);
        line.LIST.assign(lines[i]);
        line.ID = static_cast<std::int32_t>(i + 1);
        if (mf.add(&line) != NoError)
            return failed(store, 14, report.label(), mf.lastError());
    }
    if (txn.commit() != NoError)
        return failed(store, 14, report.label(), txn.lastError());
    // Filled only after a successful commit.
    if (computedCash)
        *computedCash = computed.toReal();
    // The number of report lines written.
    return static_cast<int>(lines.size());
}

} // namespace zolvar::money
