/*
 * Builds three goods windows over one GoodsSession: the card catalogue list, the card form and the
 * pricing settings dialog, all reading and writing the pricing context s.ctx. The catalogue's form
 * hook calls runCardForm, which opens a CardEditor and shows it through runCardFormWindow. In that
 * window, accepted entries, picker buttons, ditto and save are all routed to editor methods. The
 * footer flags of the catalogue and the rounding boxes of the card form both write the same s.ctx
 * flags, so the footer boxes are re-synced after every form. The settings dialog re-reads factors
 * and rate from the profile, lets them be edited and writes them back on exit.
 */
#include "goods/ui/card_windows.h"

#include "goods/list_tabs.h"
#include "goods/pricing.h"
#include "goods/pricing_settings.h"
#include "goods/rates.h"
#include "goods/reference_rules.h"
#include "goods/ui/reference_windows.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <map>

namespace zolvar::goods::ui {

using namespace widgets;
namespace cp = platform::cp1251;

namespace {

// Turns cp1251 text into a QString by way of UTF-8; cpOf goes the other way and is used to store
// the two unit entries.
QString q(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(cp1251)); }
std::string cpOf(const QString& s) { return cp::fromUtf8(s.toStdString()); }

// For text that is already UTF-8, such as field names; the explicit length means the view needs no
// terminator.
QString qu(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

/** The card form, declared on the window kit's form: the ASSORT fields with their pictures,
 *  the values beside the record (units, package count, currency price, factors), the rules of
 *  CardEditor run as entries are accepted, and the editor's save, cancel and ditto. */
void runCardFormWindow(GoodsSession& s, CardEditor& e, QWidget* parent)
{
    auto& t = s.store.table<store::ASSORT>();
    // Any request other than Insert, Delete included, shows the form in Change mode.
    FormWindow f(s.store, t, e.request() == Request::Insert ? Request::Insert : Request::Change, parent);
    f.setObjectName(QStringLiteral("CardForm"));
    f.setWindowTitle(e.request() == Request::Insert ? QStringLiteral("Добавление новых данных")
                                                    : QStringLiteral("Редактирование данных"));
    const std::string price = s.pricePicture;
    // Maps each entry or box to its CardField so the ditto hook can tell the editor which field to
    // repeat; add, value and the plain widgets below all fill it.
    std::map<QWidget*, CardField> ids;
    // Binds a picture entry to a record field by name, names the widget after that field and
    // registers its ditto id.
    auto add = [&](const char* prompt, std::string_view field, std::string_view pic, CardField id) {
        PictureEdit* entry = f.addField(field, QString::fromUtf8(prompt), pic);
        entry->setObjectName(qu(field));
        ids[entry] = id;
        return entry;
    };
    // Form buttons are not auto-default, so they never become the dialog's default button on
    // focus; a "..." button is kept narrow beside its entry.
    auto button = [&](const char* text, const char* name, const char* tip = "") {
        auto* b = new QPushButton(QString::fromUtf8(text), &f);
        b->setObjectName(QString::fromUtf8(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoDefault(false);
        if (std::string_view(text) == "...")
            b->setMaximumWidth(32);
        return b;
    };
    // Unlike add, binds the entry to a double held outside the record, in the session context or
    // the editor.
    auto value = [&](const char* prompt, std::string_view pic, double* target, CardField id, const char* name) {
        ValueEdit* entry = f.addValue(QString::fromUtf8(prompt), pic, target);
        entry->setObjectName(QString::fromUtf8(name));
        ids[entry] = id;
        return entry;
    };

    add("Код:", "ASS:ASSID", "n_6", CardField::Code);
    f.setInitialFocus(add("Наименование:", "ASS:NAME", "s30", CardField::Name));
    add("Страна,Город,Фирма:", "ASS:STATE", "s20", CardField::State);
    add("Группа товара:", "ASS:GROUP", "s25", CardField::Group);
    auto* groupButton = button("...", "groupButton");
    f.addBeside("ASS:GROUP", groupButton);

    // Unit and places unit are plain line edits that are not bound to the record; the load and
    // store hooks copy them to and from e.unit and e.placesUnit.
    auto* unit = new QLineEdit(&f);
    auto* places = new QLineEdit(&f);
    unit->setMaxLength(5);
    places->setMaxLength(5);
    unit->setObjectName(QStringLiteral("unit"));
    places->setObjectName(QStringLiteral("placesUnit"));
    ids[unit] = CardField::Unit;
    ids[places] = CardField::PlacesUnit;
    f.addRow(QStringLiteral("Ед.изм.:"), unit);
    f.addRow(QStringLiteral("Ед.изм.мест:"), places);
    // Without units the rows are still built, only hidden, so the hooks keep reading and writing
    // them.
    if (!s.unitsAllowed) {
        f.setRowHidden(unit, true);
        f.setRowHidden(places, true);
    }
    ValueEdit* pack = value("Кол-во в упаковке:", "n_7.2", &s.ctx.PackQty, CardField::PackQty, "packQty");
    pack->setReadPicture("n_15.2");

    // VAT is shown in a label and is never typed; it changes only through the VAT button and
    // pickVat.
    auto* vatRow = new QWidget(&f);
    auto* vatLayout = new QHBoxLayout(vatRow);
    vatLayout->setContentsMargins(0, 0, 0, 0);
    auto* vat = new QLabel(vatRow);
    auto* vatButton = button("НДС", "vatButton", "выбери НДС");
    vatButton->setParent(vatRow);
    vatLayout->addWidget(vat, 1);
    vatLayout->addWidget(vatButton);
    f.addRow(QStringLiteral("НДС:"), vatRow);

    ValueEdit* priceValut = value("Цена(валют.):", "n-_12.3", &e.priceValut, CardField::PriceValut, "priceValut");
    PictureEdit* purchase = add("Цена закупочная:", "ASS:PRICE", price, CardField::Price);
    PictureEdit* price1 = add("Цена реализации:", "ASS:PRICE1", price, CardField::Price1);
    // The rounding boxes are not record fields: they toggle s.ctx flags, and their ids let ditto
    // reach them.
    auto* round1 = new QCheckBox(QStringLiteral("окр."), &f);
    round1->setObjectName(QStringLiteral("roundPrice1"));
    round1->setToolTip(QStringLiteral("округлять цену реализации"));
    f.addBeside("ASS:PRICE1", round1);
    PictureEdit* price2 = add("Цена реализ.опт.:", "ASS:PRICE2", price, CardField::Price2);
    auto* round2 = new QCheckBox(QStringLiteral("окр."), &f);
    round2->setObjectName(QStringLiteral("roundPrice2"));
    round2->setToolTip(QStringLiteral("округлять оптовую цену"));
    f.addBeside("ASS:PRICE2", round2);
    ids[round1] = CardField::RoundPrice1;
    ids[round2] = CardField::RoundPrice2;

    // The currency section holds only labels filled by the load hook and a chooser button.
    QGroupBox* currency = f.beginSection(QStringLiteral("Валюта"));
    auto* curs = new QLabel(&f);
    auto* valName = new QLabel(&f);
    auto* chooseCurrency = button("Выбрать", "chooseCurrency", "выбери валюту");
    f.addRow(QStringLiteral("Курс:"), curs);
    f.addRow(QStringLiteral("Название:"), valName);
    f.addRow({}, chooseCurrency);
    // The factor entries are bound to s.ctx itself, the same values the settings dialog edits.
    QGroupBox* factors = f.beginSection(QStringLiteral("Коэффициенты"));
    value("Торговая надбавка:", "n_6.3B", &s.ctx.CTorg, CardField::CTorg, "ctorg");
    value("Оптовая скидка:", "n_6.3B", &s.ctx.COpt, CardField::COpt, "copt");
    value("Округлить до:", "n_6.3", &s.ctx.Round, CardField::Round, "round")->setToolTip(QStringLiteral("с точностью до..."));
    f.endSection();

    // The layout rules of the flags: prices typed in a currency make the derived prices
    // computed only; the factors show whenever something derives prices from them.
    const bool inValuta = s.ctx.InValuta;
    currency->setVisible(inValuta);
    f.setRowHidden(priceValut, !inValuta);
    // For example, with InValuta off and Markup on, the currency section and the currency price
    // row are hidden, the factors are shown and both sale prices stay editable.
    factors->setVisible(inValuta || s.ctx.Markup);
    price1->setEnabled(!inValuta);
    price2->setEnabled(!inValuta);

    // The load hook fills the free widgets whenever the form reloads its entries, so picks and
    // accepted rules show up in them; the store hook copies back only the two unit texts.
    f.setLoadHook([&](const void*) {
        unit->setText(q(e.unit));
        places->setText(q(e.placesUnit));
        // trimmed removes blanks around the formatted number so the label shows only the value.
        vat->setText(QString::fromStdString(runtime::formatPicture(e.vatShown, "n6.2B")).trimmed());
        round1->setChecked(s.ctx.RoundPrice1);
        round2->setChecked(s.ctx.RoundPrice2);
        curs->setText(QString::fromStdString(runtime::formatPicture(s.ctx.Curs, "n_10.3")).trimmed());
        valName->setText(q(s.ctx.ValName.view()));
    });
    f.setStoreHook([&](void*) {
        e.unit = cpOf(unit->text());
        e.placesUnit = cpOf(places->text());
    });
    // These boxes write the same flags as the catalogue's footer boxes; openGoodsCatalogue
    // re-syncs the footer after the form closes.
    QObject::connect(round1, &QCheckBox::toggled, &f, [&](bool on) { s.ctx.RoundPrice1 = on; });
    QObject::connect(round2, &QCheckBox::toggled, &f, [&](bool on) { s.ctx.RoundPrice2 = on; });
    // Accepting an entry applies its rule to everything typed so far, then shows the result.
    f.onAccepted(purchase, [&] { e.acceptPurchasePrice(); });
    f.onAccepted(priceValut, [&] { e.acceptCurrencyPrice(); });
    f.onAccepted(pack, [&] { e.acceptPackCount(); });
    // storeReadable first moves the entries that read into their targets, so the editor applies a
    // choice on top of what was typed; loadFields then shows the result.
    auto pick = [&](auto choose) {
        f.storeReadable();
        choose();
        f.loadFields();
    };
    // A cancelled pick leaves the card's group unchanged, because chooseGroup runs only when an
    // entry comes back.
    QObject::connect(groupButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            if (const auto group = pickListEntry(s, &f, kListGoodsGroups))
                e.chooseGroup(group->NAME.view());
        });
    });
    QObject::connect(vatButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            if (const auto v = pickVat(s, &f))
                e.chooseVat(*v);
        });
    });
    QObject::connect(chooseCurrency, &QPushButton::clicked, &f, [&] {
        pick([&] {
            if (const auto rate = pickCurrencyRate(s, &f))
                e.chooseCurrency(*rate);
        });
    });
    // Widgets without an id, such as labels and buttons, are ignored by ditto.
    f.setDittoHook([&](QWidget* w) {
        const auto it = ids.find(w);
        if (it != ids.end())
            e.applyDitto(it->second);
    });
    // OK: every entry read (the first that does not is named, the cursor left in it), then
    // the card written through the record writer; after "Дубликат в ключе" the cursor goes
    // to the key's first field.
    f.setSaveHook([&] {
        // The pack count rule runs again here, so it is applied even if that entry was never
        // accepted.
        e.acceptPackCount();
        if (e.save())
            return true;
        // Any other failed save keeps the form open with the cursor where it was; only a duplicate
        // key reloads the entries and moves the cursor.
        if (e.lastWrite().status == store::WriteStatus::Duplicate) {
            f.loadFields();
            f.focusKeyField(e.lastWrite());
        }
        return false;
    });
    f.setCancelHook([&] { e.cancel(); });
    // Any end other than Completed, closing the window for one, cancels the editor as well.
    if (f.run() != Response::Completed)
        e.cancel();
}

} // namespace

// The editor is built from session state; if open refuses the request, the window is never built
// and the editor's response is returned as it stands.
Response runCardForm(GoodsSession& s, QWidget* parent, Request request, const store::ASSORT* duplicateSource)
{
    CardEditor editor(s.store, s.ctx, s.cardDitto, s.workDate, s.defaultVat);
    if (!editor.open(request, duplicateSource))
        return editor.response();
    runCardFormWindow(s, editor, parent);
    return editor.response();
}

void openPricingSettings(GoodsSession& s, QWidget* parent)
{
    QDialog w(parent);
    w.setObjectName(QStringLiteral("PricingSettings"));
    w.setWindowTitle(QStringLiteral("Выбор валюты, торг.надбавки и опт.скидки"));
    // Factors and the currency rate are re-read into s.ctx from the profile every time the window
    // opens.
    readFactors(s.store.profile(), s.ctx, kSettingsWindowDefaults);
    auto& valuta = s.store.open<store::VALUTA>();
    lookupRate(valuta, s.ctx, readValutLetter(s.store.profile(), kSettingsWindowDefaults), s.workDate);

    auto* form = new QFormLayout;
    auto* ctorg = new ValueEdit("n_6.3B", &w);
    auto* copt = new ValueEdit("n_6.3B", &w);
    auto* round = new ValueEdit("n_6.3", &w);
    ctorg->setObjectName(QStringLiteral("ctorg"));
    copt->setObjectName(QStringLiteral("copt"));
    round->setObjectName(QStringLiteral("round"));
    auto* name = new QLabel(&w);
    auto* curs = new QLabel(&w);
    auto* choose = new QPushButton(QStringLiteral("Выбрать"), &w);
    choose->setToolTip(QStringLiteral("выбери валюту"));
    choose->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("Выход"), &w);
    exit->setToolTip(QStringLiteral("запомнить изменения"));
    exit->setObjectName(QStringLiteral("exit"));
    form->addRow(QStringLiteral("Торговая надбавка:"), ctorg);
    form->addRow(QStringLiteral("Оптовая скидка:"), copt);
    form->addRow(QStringLiteral("Округлить до:"), round);
    form->addRow(QStringLiteral("Название:"), name);
    form->addRow(QStringLiteral("Курс:"), curs);
    form->addRow(choose);
    form->addRow(exit);
    w.setLayout(form);
    // show copies s.ctx into the widgets; take copies the three entries back into s.ctx.
    auto show = [&] {
        ctorg->setValue(s.ctx.CTorg);
        copt->setValue(s.ctx.COpt);
        round->setValue(s.ctx.Round);
        name->setText(q(s.ctx.ValName.view()));
        curs->setText(QString::fromStdString(runtime::formatPicture(s.ctx.Curs, "n_10.3")).trimmed());
    };
    auto take = [&] {
        struct Entry {
            ValueEdit* edit;
            double* target;
            const char* title;
        };
        // Entries are taken in order: trade markup, wholesale discount, rounding. The first one
        // that does not read is refused and focused, and take returns false; entries before it are
        // already stored in s.ctx, entries after it are not.
        for (const Entry& e : {Entry{ctorg, &s.ctx.CTorg, "Торговая надбавка"}, Entry{copt, &s.ctx.COpt, "Оптовая скидка"},
                               Entry{round, &s.ctx.Round, "Округлить до"}}) {
            if (auto v = e.edit->value())
                *e.target = *v;
            else
                return widgets::refuse(s.store.messages(), e.edit, QString::fromUtf8(e.title), e.edit->takes());
        }
        return true;
    };
    // The typed factors are taken before the rate is picked, so redrawing with show() does not
    // drop them.
    QObject::connect(choose, &QPushButton::clicked, &w, [&] {
        if (!take())
            return;
        if (const auto rate = pickCurrencyRate(s, &w))
            takeRate(s.ctx, *rate);
        show();
    });
    // Nothing is written while an entry fails to read; a failed profile write is reported, but the
    // window still closes.
    QObject::connect(exit, &QPushButton::clicked, &w, [&] {
        if (!take())
            return;
        if (!writePricingSettings(s.store.profile(), s.ctx))
            notifyError(s.store.messages(), QStringLiteral("Не удалось записать настройки в файл ZOLVAR.INI"));
        w.accept();
    });
    show();
    // Closing without the exit button writes nothing to the profile, though a currency pick may
    // already have changed s.ctx.
    w.exec();
}

Response openGoodsCatalogue(GoodsSession& s, QWidget* parent, Request request, std::optional<store::ASSORT>* chosen)
{
    auto& t = s.store.open<store::ASSORT>();
    ListWindow w(s.store, t, parent);
    w.setObjectName(QStringLiteral("GoodsCatalogue"));
    w.setWindowTitle(QStringLiteral("Карточки на товар"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    for (const ListTab& tab : kCardTabs) {
        widgets::ListTab decl{QString::fromUtf8(tab.title.data(), static_cast<qsizetype>(tab.title.size())),
                                  QString::fromUtf8(tab.tip.data(), static_cast<qsizetype>(tab.tip.size())),
                                  std::string(tab.key), {}, std::string(tab.filter), std::string(tab.locatorField)};
        // The group tab is specialised only when a group is chosen in s.ctx.Groups; every other
        // tab keeps its declared key and filter.
        if (&tab == &cardTab(CardTab::Group) && !s.ctx.Groups.empty()) {
            // One group chosen: read that group's run of the group key (group, name) instead
            // of filtering the whole catalogue; the order within the group is the same.
            const runtime::FixedString<30> group = s.ctx.Groups;
            decl.key = "ASS:KEY_GROUP";
            decl.range.components = 1;
            // from puts only GROUP into the key buffer, and components = 1 limits the range to
            // that first key component.
            decl.range.from = [group](void* rec) { static_cast<store::ASSORT*>(rec)->GROUP = group.view(); };
        }
        w.addTab(std::move(decl));
    }
    std::string price = s.pricePicture;
    // The columns drop a leading '@' from the price picture and add "B"; for example "@n_10.2"
    // becomes "n_10.2B".
    if (!price.empty() && price.front() == '@')
        price.erase(0, 1);
    w.setColumns({{QStringLiteral("Наименование"), "ASS:NAME", "s30", {}, false},
                  {QStringLiteral("Цена з."), "ASS:PRICE", price + "B", {}, false},
                  {QStringLiteral("Цена р."), "ASS:PRICE1", price + "B", {}, false},
                  {QStringLiteral("Цена р.опт."), "ASS:PRICE2", price + "B", {}, false},
                  {QStringLiteral("Группа"), "ASS:GROUP", "s25", {}, false}});
    w.view()->setColumnWidth(0, 220);

    // Every change of the highlighted card: the duplicate source, the last-used name and, on
    // the group tab, the group of the stock lists and reports.
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&](const QModelIndex& current) {
                         // Ignores an invalid index and any row the model no longer holds.
                         if (!current.isValid() || current.row() >= w.model()->rowCount())
                             return;
                         const auto* card = static_cast<const store::ASSORT*>(w.model()->record(current.row()));
                         // The highlighted card is copied by value; this copy is what "Дубль"
                         // fills a new card from.
                         s.duplicateSource = *card;
                         s.hasDuplicateSource = true;
                         s.ctx.lastGoodsName = card->NAME.str();
                         // On other tabs the stock group is left as it was.
                         if (w.currentTab() == static_cast<int>(CardTab::Group))
                             s.ctx.Group = card->GROUP.view();
                     });

    // Set only while the "Дубль" button runs insertRecord; the form hook reads it and clears it,
    // so ordinary inserts open empty.
    bool duplicate = false;
    // Each footer box with the bool it edits, kept so the boxes can be re-synced after a card
    // form.
    std::vector<std::pair<QCheckBox*, bool*>> flags;
    w.setForm([&](Request r) {
        const bool dup = duplicate && r == Request::Insert;
        duplicate = false;
        // Before any card has been highlighted, "Дубль" opens an empty new card.
        const Response response = runCardForm(s, &w, r, dup && s.hasDuplicateSource ? &s.duplicateSource : nullptr);
        // The card form has rounding boxes of its own.
        for (auto [box, value] : flags)
            box->setChecked(*value);
        return response;
    });

    auto* settings = new QPushButton(QStringLiteral("Установить"), &w);
    settings->setToolTip(QStringLiteral("выбор валюты, торг.надбавки и опт.скидки"));
    auto* tags = new QPushButton(QStringLiteral("Ценники"), &w);
    tags->setToolTip(QStringLiteral("напечатать ценник(ценники)"));
    auto* count = new QPushButton(QStringLiteral("Считать"), &w);
    count->setToolTip(QStringLiteral("посчитать торг.надб. и опт.скидку"));
    count->setObjectName(QStringLiteral("count"));
    auto* dup = new QPushButton(QStringLiteral("Дубль"), &w);
    dup->setObjectName(QStringLiteral("duplicate"));
    for (QPushButton* b : {settings, tags, count, dup})
        w.addButton(b);
    QObject::connect(settings, &QPushButton::clicked, &w, [&] { openPricingSettings(s, &w); });
    QObject::connect(tags, &QPushButton::clicked, &w, [&] {
        // Starts the price-tag program detached, with the store's paths and work directory; if it
        // fails to start, the error text is shown.
        const auto r = platform::startDetached("zolvcost.exe ", s.store.paths(), s.store.workDir(), s.programDirs);
        if (!r.started)
            notifyError(s.store.messages(), QString::fromStdString(r.error));
    });
    // Takes the factors from the highlighted card when factorsFromCard yields them, writes them to
    // the profile, then opens the settings window, which reads them back from there.
    QObject::connect(count, &QPushButton::clicked, &w, [&] {
        if (w.currentRow() >= 0) {
            const auto* card = static_cast<const store::ASSORT*>(w.model()->record(w.currentRow()));
            if (auto f = factorsFromCard(*card)) {
                s.ctx.CTorg = f->ctorg;
                s.ctx.COpt = f->copt;
            }
        }
        // Both values are written under one batch and committed together.
        platform::Profile::Batch batch(s.store.profile());
        s.store.profile().write("Other", "CTORG", settingText(s.ctx.CTorg));
        s.store.profile().write("Other", "COPT", settingText(s.ctx.COpt));
        batch.commit();
        openPricingSettings(s, &w);
    });
    QObject::connect(dup, &QPushButton::clicked, &w, [&] {
        duplicate = true;
        w.insertRecord();
        duplicate = false;
    });

    // Each footer box writes straight into its s.ctx flag when toggled.
    auto flag = [&](const char* text, const char* tip, bool* value, const char* name) {
        auto* box = new QCheckBox(QString::fromUtf8(text), &w);
        box->setToolTip(QString::fromUtf8(tip));
        box->setObjectName(QString::fromUtf8(name));
        box->setChecked(*value);
        QObject::connect(box, &QCheckBox::toggled, &w, [value](bool on) { *value = on; });
        w.footer()->addWidget(box);
        flags.emplace_back(box, value);
    };
    flag("цена в валюте", "автоматический пересчет цен, ввод закуп.цены в валюте", &s.ctx.InValuta, "inValuta");
    flag("наценка", "автоматический расчет цены продажи", &s.ctx.Markup, "markup");
    flag("окр.", "округлять цену реализации", &s.ctx.RoundPrice1, "roundPrice1");
    flag("окр.", "округлять оптовую цену", &s.ctx.RoundPrice2, "roundPrice2");
    w.footer()->addStretch();

    w.setRequest(request);
    w.resize(760, 480);
    w.exec();
    // The chosen card is read after the window closes; what comes back depends on the list's own
    // choice.
    if (chosen)
        *chosen = w.chosen<store::ASSORT>();
    return w.response();
}

std::optional<store::ASSORT> pickCard(GoodsSession& s, QWidget* parent)
{
    std::optional<store::ASSORT> chosen;
    // The response is discarded; an empty optional means no card was chosen.
    openGoodsCatalogue(s, parent, Request::Select, &chosen);
    return chosen;
}

} // namespace zolvar::goods::ui
