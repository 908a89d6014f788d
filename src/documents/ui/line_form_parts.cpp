/*
 * Builds the entries the receipt and sale line forms share and binds them to a line editor through
 * LineDisplay references. The load hook shows the group filter, VAT rate and units, and the store
 * hook writes the typed units back. Both pick buttons first store the readable fields, then run
 * their pick list, then reload the form.
 */
#include "documents/ui/line_form_parts.h"

#include "documents/ui/document_list.h"
#include "documents/ui/document_session.h"
#include "documents/ui/form_parts.h"
#include "goods/ui/reference_windows.h"
#include "platform/codepage.h"
#include "store/catalogue.h"
#include "widgets/form_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zolvar::documents::ui {

using runtime::Request;
using widgets::FormWindow;

namespace {

constexpr std::uint8_t kGoodsGroups = 4; // the pick list kind of goods groups

} // namespace

LineAction lineAction(Request r)
{
    // Any request other than Insert or Delete maps to Change.
    return r == Request::Insert ? LineAction::Insert : r == Request::Delete ? LineAction::Delete : LineAction::Change;
}

void addGroupFilter(FormWindow& f, LineFormParts& parts)
{
    auto* group = new QLineEdit(&f);
    group->setObjectName(QStringLiteral("groupFilter"));
    group->setReadOnly(true);
    // Not focusable, because it changes only through its button.
    group->setFocusPolicy(Qt::NoFocus);
    f.addRow(QStringLiteral("Фильтр(группа товара):"), group);
    QPushButton* button = makeButton(&f, "...", "", "groupButton");
    button->setMaximumWidth(32);
    f.addBeside(group, button);
    parts.groupFilter = group;
    parts.groupButton = button;
}

void addVatRow(FormWindow& f, LineFormParts& parts, const char* tip)
{
    auto* vat = new QLabel(&f);
    vat->setObjectName(QStringLiteral("vat"));
    f.addRow(QStringLiteral("НДС:"), vat);
    QPushButton* button = makeButton(&f, "НДС", tip, "vatButton");
    f.addBeside(vat, button);
    parts.vat = vat;
    parts.vatButton = button;
}

void addUnitEntries(FormWindow& f, LineFormParts& parts)
{
    auto* unit = new QLineEdit(&f);
    unit->setObjectName(QStringLiteral("unit"));
    unit->setMaxLength(5);
    auto* unit1 = new QLineEdit(&f);
    unit1->setObjectName(QStringLiteral("unit1"));
    unit1->setMaxLength(5);
    f.addRow(QStringLiteral("Ед.изм.:"), unit);
    f.addRow(QStringLiteral("Ед.изм.мест:"), unit1);
    f.keys().addEntry(unit);
    f.keys().addEntry(unit1);
    parts.unit = unit;
    parts.unit1 = unit1;
}

void showUnitsIfAllowed(FormWindow& f, const LineFormParts& parts, bool allowed)
{
    if (allowed)
        return;
    f.setRowHidden(parts.unit, true);
    f.setRowHidden(parts.unit1, true);
    f.setRowHidden(parts.vat, true);
}

void bindLineFormParts(FormWindow& f, DocumentSession& s, const LineFormParts& parts, LineDisplay display)
{
    // parts and display are copied into the hooks, but display holds references, so the editor and
    // the session must outlive the form.
    f.setLoadHook([&s, parts, display](const void*) {
        parts.groupFilter->setText(qs(s.goods.ctx.Groups.view()));
        parts.vat->setText(pictureText(display.vat, "n6.2"));
        parts.unit->setText(qs(display.unit));
        parts.unit1->setText(qs(display.unit1));
    });
    f.setStoreHook([parts, display](void*) {
        // Units are kept in Windows-1251, converted from the entries' UTF-8 text.
        display.unit = platform::cp1251::fromUtf8(parts.unit->text().toStdString());
        display.unit1 = platform::cp1251::fromUtf8(parts.unit1->text().toStdString());
    });
    // storeReadable keeps text typed before the click, and loadFields afterwards shows whatever
    // the pick changed in the session or the editor.
    auto pick = [&f](auto choose) {
        f.storeReadable();
        choose();
        f.loadFields();
    };
    QObject::connect(parts.groupButton, &QPushButton::clicked, &f, [&f, &s, pick] {
        pick([&] {
            const auto chosen = goods::ui::pickListEntry(s.goods, &f, kGoodsGroups);
            // The group is kept in the goods session, which the load hook reads, so it stays for
            // later line forms.
            s.goods.ctx.Groups = chosen ? chosen->NAME.view() : std::string_view{};
        });
    });
    QObject::connect(parts.vatButton, &QPushButton::clicked, &f, [&f, &s, pick, display] {
        pick([&] {
            // A cancelled VAT pick changes nothing.
            if (const auto rate = goods::ui::pickVat(s.goods, &f))
                display.chooseVat(*rate);
        });
    });
}

} // namespace zolvar::documents::ui
