/*
 * Shows the named-list pick window for one kind of list and, through it, the entry form that adds
 * or changes an entry. pickNamedListEntry writes the kind into the session's group id before the
 * window opens. The list filter and the entry form both read that id. The list calls runEntryForm
 * for its Add, Change and Delete buttons, and the chosen record is taken from the window after
 * exec returns.
 */
#include "money/ui/named_list_pick.h"

#include "store/data_store.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"

#include <QPushButton>

namespace zolvar::money::ui {

using runtime::Request;
using runtime::Response;
using widgets::FormWindow;
using widgets::ListWindow;

namespace {

// On Insert the new record's GROUP_ID is set before the form is built, so an added entry joins the
// list being shown. The id comes from the session, which pickNamedListEntry has already set to the
// kind.
Response runEntryForm(const NamedListSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::LSTTYPES>();
    if (request == Request::Insert)
        t.rec().GROUP_ID = s.groupId;
    FormWindow form(s.store, t, request, parent);
    form.setWindowTitle(QStringLiteral("Введи или выбери из списка"));
    form.setObjectName(QStringLiteral("ListEntryForm"));
    form.addField("LIS:NAME", QStringLiteral("Название:"), "s30");
    return form.run();
}

} // namespace

std::optional<store::LSTTYPES> pickNamedListEntry(const NamedListSession& s, std::uint8_t kind, QWidget* parent)
{
    auto& t = s.store.open<store::LSTTYPES>();
    // Must come before the tab is added and shown, because the filter "LIS:GROUP_ID =
    // GLO:Group_ID" reads this value through the globals.
    s.groupId = kind;
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Список"));
    w.setObjectName(QStringLiteral("PickList"));
    w.setGlobals(s.globals);
    w.setWheelScrolling(s.wheelScrolling);
    w.addTab({{}, {}, "LIS:KEY_GROUP", {}, "LIS:GROUP_ID = GLO:Group_ID", "LIS:NAME"});
    w.setColumns({{QStringLiteral("Название"), "LIS:NAME", "s30", {}, false}});
    w.selectButton()->setText(QStringLiteral("&Выбрать"));
    w.insertButton()->setText(QStringLiteral("&Доб."));
    w.changeButton()->setText(QStringLiteral("&Изм."));
    w.deleteButton()->setText(QStringLiteral("&Сте."));
    // The lambda holds s and w by reference, which is sound only because it runs inside w.exec()
    // below.
    w.setForm([&](Request r) { return runEntryForm(s, &w, r); });
    w.setRequest(Request::Select);
    w.exec();
    return w.chosen<store::LSTTYPES>();
}

} // namespace zolvar::money::ui
