#include "goods/ui/card_windows.h"

#include "goods/list_tabs.h"
#include "goods/pricing.h"
#include "goods/pricing_settings.h"
#include "goods/rates.h"
#include "goods/reference_rules.h"
#include "goods/ui/form_support.h"
#include "goods/ui/reference_windows.h"
#include "platform/codepage.h"
#include "platform/process.h"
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

QString q(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(cp1251)); }
std::string cpOf(const QString& s) { return cp::fromUtf8(s.toStdString()); }

/** The card form's window: entries over CardEditor, which holds every rule. */
class CardForm : public QDialog {
public:
    CardForm(GoodsSession& s, CardEditor& e, QWidget* parent) : QDialog(parent), m_s(s), m_e(e), m_fields(this, s.store.messages())
    {
        setWindowTitle(e.request() == Request::Insert ? QStringLiteral("Добавление новых данных")
                                                      : QStringLiteral("Редактирование данных"));
        setObjectName(QStringLiteral("CardForm"));
        const auto& layout = store::ASSORT::layout();
        const std::string price = s.pricePicture;
        auto* form = new QFormLayout;
        m_code = m_fields.field(layout, "ASS:ASSID", "n_6", CardField::Code);
        form->addRow(QStringLiteral("Код:"), m_code);
        m_name = m_fields.field(layout, "ASS:NAME", "s30", CardField::Name);
        form->addRow(QStringLiteral("Наименование:"), m_name);
        m_state = m_fields.field(layout, "ASS:STATE", "s20", CardField::State);
        form->addRow(QStringLiteral("Страна,Город,Фирма:"), m_state);

        m_group = m_fields.field(layout, "ASS:GROUP", "s25", CardField::Group);
        auto* groupButton = new QPushButton(QStringLiteral("..."), this);
        groupButton->setAutoDefault(false);
        groupButton->setObjectName(QStringLiteral("groupButton"));
        form->addRow(QStringLiteral("Группа товара:"), row({m_group, groupButton}));

        m_unit = m_fields.text(5, CardField::Unit);
        m_places = m_fields.text(5, CardField::PlacesUnit);
        m_unitLabel = new QLabel(QStringLiteral("Ед.изм.:"), this);
        m_placesLabel = new QLabel(QStringLiteral("Ед.изм.мест:"), this);
        form->addRow(m_unitLabel, m_unit);
        form->addRow(m_placesLabel, m_places);
        m_pack = m_fields.value("n_7.2", CardField::PackQty);
        m_pack->setObjectName(QStringLiteral("packQty"));
        m_pack->setReadPicture("n_15.2");
        form->addRow(QStringLiteral("Кол-во в упаковке:"), m_pack);

        m_vat = new QLabel(this);
        auto* vatButton = new QPushButton(QStringLiteral("НДС"), this);
        vatButton->setAutoDefault(false);
        vatButton->setToolTip(QStringLiteral("выбери НДС"));
        form->addRow(QStringLiteral("НДС:"), row({m_vat, vatButton}));

        m_priceValut = m_fields.value("n-_12.3", CardField::PriceValut);
        m_priceValutLabel = new QLabel(QStringLiteral("Цена(валют.):"), this);
        form->addRow(m_priceValutLabel, m_priceValut);
        m_price = m_fields.field(layout, "ASS:PRICE", price, CardField::Price);
        form->addRow(QStringLiteral("Цена закупочная:"), m_price);
        m_price1 = m_fields.field(layout, "ASS:PRICE1", price, CardField::Price1);
        m_round1 = new QCheckBox(QStringLiteral("окр."), this);
        form->addRow(QStringLiteral("Цена реализации:"), row({m_price1, m_round1}));
        m_price2 = m_fields.field(layout, "ASS:PRICE2", price, CardField::Price2);
        m_round2 = new QCheckBox(QStringLiteral("окр."), this);
        form->addRow(QStringLiteral("Цена реализ.опт.:"), row({m_price2, m_round2}));
        m_fields.remember(m_round1, CardField::RoundPrice1);
        m_fields.remember(m_round2, CardField::RoundPrice2);

        m_currency = new QGroupBox(QStringLiteral("Валюта"), this);
        auto* cur = new QFormLayout(m_currency);
        m_curs = new QLabel(m_currency);
        m_valName = new QLabel(m_currency);
        auto* chooseCurrency = new QPushButton(QStringLiteral("Выбрать"), m_currency);
        chooseCurrency->setAutoDefault(false);
        cur->addRow(QStringLiteral("Курс:"), m_curs);
        cur->addRow(QStringLiteral("Название:"), m_valName);
        cur->addRow(chooseCurrency);

        m_factors = new QGroupBox(QStringLiteral("Коэффициенты"), this);
        auto* fac = new QFormLayout(m_factors);
        m_ctorg = m_fields.value("n_6.3B", CardField::CTorg);
        m_copt = m_fields.value("n_6.3B", CardField::COpt);
        m_round = m_fields.value("n_6.3", CardField::Round);
        m_round->setToolTip(QStringLiteral("с точностью до..."));
        fac->addRow(QStringLiteral("Торговая надбавка:"), m_ctorg);
        fac->addRow(QStringLiteral("Оптовая скидка:"), m_copt);
        fac->addRow(QStringLiteral("Округлить до:"), m_round);

        auto* ok = new QPushButton(QStringLiteral("&OK"), this);
        ok->setObjectName(QStringLiteral("ok"));
        auto* cancel = new QPushButton(QStringLiteral("&Отменить"), this);
        cancel->setObjectName(QStringLiteral("cancel"));
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);

        auto* side = new QVBoxLayout;
        side->addWidget(m_currency);
        side->addWidget(m_factors);
        side->addStretch();
        auto* top = new QHBoxLayout;
        top->addLayout(form);
        top->addLayout(side);
        auto* all = new QVBoxLayout(this);
        all->addLayout(top);
        all->addLayout(buttons);

        // The layout rules of the flags.
        const bool inValuta = s.ctx.InValuta;
        m_currency->setVisible(inValuta);
        m_priceValut->setVisible(inValuta);
        m_priceValutLabel->setVisible(inValuta);
        m_factors->setVisible(inValuta || s.ctx.Markup);
        m_price1->setEnabled(!inValuta);
        m_price2->setEnabled(!inValuta);
        for (QWidget* w : {static_cast<QWidget*>(m_unit), static_cast<QWidget*>(m_places),
                           static_cast<QWidget*>(m_unitLabel), static_cast<QWidget*>(m_placesLabel)})
            w->setVisible(s.unitsAllowed);

        // Accepting an entry applies its rule to everything typed so far, then shows the
        // result; an entry that does not read is left as typed for OK to name.
        connect(m_price, &QLineEdit::editingFinished, this, [this] {
            if (!m_loading && m_price->store(&m_e.card()))
                apply(&CardEditor::acceptPurchasePrice);
        });
        connect(m_priceValut, &QLineEdit::editingFinished, this, [this] {
            if (!m_loading && m_priceValut->value())
                apply(&CardEditor::acceptCurrencyPrice);
        });
        connect(m_pack, &QLineEdit::editingFinished, this, [this] {
            if (!m_loading && m_pack->value())
                apply(&CardEditor::acceptPackCount);
        });
        connect(m_round1, &QCheckBox::toggled, this, [this](bool on) { m_s.ctx.RoundPrice1 = on; });
        connect(m_round2, &QCheckBox::toggled, this, [this](bool on) { m_s.ctx.RoundPrice2 = on; });
        connect(groupButton, &QPushButton::clicked, this, [this] {
            storeAll(false);
            if (const auto group = pickListEntry(m_s, this, kListGoodsGroups))
                m_e.chooseGroup(group->NAME.view());
            load();
        });
        connect(vatButton, &QPushButton::clicked, this, [this] {
            storeAll(false);
            if (const auto vat = pickVat(m_s, this))
                m_e.chooseVat(*vat);
            load();
        });
        connect(chooseCurrency, &QPushButton::clicked, this, [this] {
            storeAll(false);
            if (const auto rate = pickCurrencyRate(m_s, this))
                m_e.chooseCurrency(*rate);
            load();
        });
        connect(ok, &QPushButton::clicked, this, [this] {
            if (save())
                QDialog::accept();
        });
        m_fields.onOk([ok] { ok->click(); });
        m_fields.titlesFrom(form);
        m_fields.titlesFrom(fac);
        connect(cancel, &QPushButton::clicked, this, &CardForm::reject);
        m_fields.onDitto([this](int field) {
            storeAll(false);
            m_e.applyDitto(static_cast<CardField>(field));
            load();
        });
        load();
        m_fields.keys().markClean();
        m_name->setFocus();
    }

    void reject() override
    {
        // Esc or Cancel with something typed: ask before dropping it, as every form does.
        if (m_fields.keys().edited()) {
            switch (m_s.store.message(33)) {
            case store::Button::Yes:
                if (save())
                    QDialog::accept();
                return;
            case store::Button::No: break;
            default: return; // back to the form
            }
        }
        m_e.cancel();
        QDialog::reject();
    }

private:
    /** OK: every entry read (the first that does not is named, the cursor left in it), the
     *  card written through the record writer. After "Дубликат в ключе" the cursor goes to
     *  the key's first field. */
    bool save()
    {
        if (!storeAll(true))
            return false;
        if (m_e.save())
            return true;
        load(); // a refused save may have re-read the card another station changed
        if (m_e.lastWrite().status == store::WriteStatus::Duplicate) {
            const int field = store::RecordWriter(m_s.store, m_s.store.table<store::ASSORT>())
                                  .keyFirstField(m_e.lastWrite().key);
            for (PictureEdit* f : {m_code, m_name, m_state, m_group, m_price, m_price1, m_price2})
                if (field >= 0 && &f->field() == &store::ASSORT::layout().fields[static_cast<std::size_t>(field)]) {
                    f->setFocus();
                    f->selectAll();
                }
        }
        return false;
    }

    void apply(void (CardEditor::*rule)())
    {
        storeAll(false);
        (m_e.*rule)();
        load();
    }

    QWidget* row(std::initializer_list<QWidget*> widgets)
    {
        auto* w = new QWidget(this);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        // The entry takes the room; the buttons beside it stay small.
        for (QWidget* x : widgets) {
            if (auto* b = qobject_cast<QPushButton*>(x); b && b->text() == QStringLiteral("..."))
                b->setMaximumWidth(32);
            l->addWidget(x, qobject_cast<QLineEdit*>(x) ? 1 : 0);
        }
        return w;
    }

    void load()
    {
        m_loading = true;
        const store::ASSORT& c = m_e.card();
        for (PictureEdit* f : {m_code, m_name, m_state, m_group, m_price, m_price1, m_price2})
            f->load(&c);
        m_unit->setText(q(m_e.unit));
        m_places->setText(q(m_e.placesUnit));
        m_pack->setValue(m_s.ctx.PackQty);
        m_vat->setText(QString::fromStdString(runtime::formatPicture(m_e.vatShown, "n6.2B")).trimmed());
        m_priceValut->setValue(m_e.priceValut);
        m_round1->setChecked(m_s.ctx.RoundPrice1);
        m_round2->setChecked(m_s.ctx.RoundPrice2);
        m_curs->setText(QString::fromStdString(runtime::formatPicture(m_s.ctx.Curs, "n_10.3")).trimmed());
        m_valName->setText(q(m_s.ctx.ValName.view()));
        m_ctorg->setValue(m_s.ctx.CTorg);
        m_copt->setValue(m_s.ctx.COpt);
        m_round->setValue(m_s.ctx.Round);
        m_loading = false;
    }

    /** Entries → record and values. With `strict`, the first entry that does not read is
     *  named to the user and focused, and false comes back. */
    bool storeAll(bool strict)
    {
        store::ASSORT& c = m_e.card();
        for (PictureEdit* f : {m_code, m_name, m_state, m_group, m_price, m_price1, m_price2}) {
            if (!f->store(&c) && strict)
                return m_fields.refuse(f);
        }
        m_e.unit = cpOf(m_unit->text());
        m_e.placesUnit = cpOf(m_places->text());
        struct V {
            ValueEdit* edit;
            double* target;
        };
        for (const V& v : {V{m_pack, &m_s.ctx.PackQty}, V{m_priceValut, &m_e.priceValut}, V{m_ctorg, &m_s.ctx.CTorg},
                           V{m_copt, &m_s.ctx.COpt}, V{m_round, &m_s.ctx.Round}}) {
            if (!v.edit->isVisibleTo(this) && v.edit != m_pack)
                continue;
            if (auto x = v.edit->value())
                *v.target = *x;
            else if (strict)
                return m_fields.refuse(v.edit);
        }
        if (strict)
            m_e.acceptPackCount();
        return true;
    }

    GoodsSession& m_s;
    CardEditor& m_e;
    FormFields m_fields;
    bool m_loading = false;
    PictureEdit *m_code, *m_name, *m_state, *m_group, *m_price, *m_price1, *m_price2;
    QLineEdit *m_unit, *m_places;
    QLabel *m_unitLabel, *m_placesLabel, *m_priceValutLabel, *m_vat, *m_curs, *m_valName;
    ValueEdit *m_pack, *m_priceValut, *m_ctorg, *m_copt, *m_round;
    QCheckBox *m_round1, *m_round2;
    QGroupBox *m_currency, *m_factors;
};

} // namespace

Response runCardForm(GoodsSession& s, QWidget* parent, Request request, const store::ASSORT* duplicateSource)
{
    CardEditor editor(s.store, s.ctx, s.cardDitto, s.workDate, s.defaultVat);
    if (!editor.open(request, duplicateSource))
        return editor.response();
    CardForm form(s, editor, parent);
    form.exec();
    return editor.response();
}

void openPricingSettings(GoodsSession& s, QWidget* parent)
{
    QDialog w(parent);
    w.setObjectName(QStringLiteral("PricingSettings"));
    w.setWindowTitle(QStringLiteral("Выбор валюты, торг.надбавки и опт.скидки"));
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
        for (const Entry& e : {Entry{ctorg, &s.ctx.CTorg, "Торговая надбавка"}, Entry{copt, &s.ctx.COpt, "Оптовая скидка"},
                               Entry{round, &s.ctx.Round, "Округлить до"}}) {
            if (auto v = e.edit->value())
                *e.target = *v;
            else
                return widgets::refuse(s.store.messages(), e.edit, QString::fromUtf8(e.title), e.edit->takes());
        }
        return true;
    };
    QObject::connect(choose, &QPushButton::clicked, &w, [&] {
        if (!take())
            return;
        if (const auto rate = pickCurrencyRate(s, &w))
            takeRate(s.ctx, *rate);
        show();
    });
    QObject::connect(exit, &QPushButton::clicked, &w, [&] {
        if (!take())
            return;
        if (!writePricingSettings(s.store.profile(), s.ctx))
            notifyError(s.store.messages(), QStringLiteral("Не удалось записать настройки в файл ZOLVAR.INI"));
        w.accept();
    });
    show();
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
        if (&tab == &cardTab(CardTab::Group) && !s.ctx.Groups.empty()) {
            // One group chosen: read that group's run of the group key (group, name) instead
            // of filtering the whole catalogue; the order within the group is the same.
            const runtime::FixedString<30> group = s.ctx.Groups;
            decl.key = "ASS:KEY_GROUP";
            decl.range.components = 1;
            decl.range.from = [group](void* rec) { static_cast<store::ASSORT*>(rec)->GROUP = group.view(); };
        }
        w.addTab(std::move(decl));
    }
    std::string price = s.pricePicture;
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
                         if (!current.isValid() || current.row() >= w.model()->rowCount())
                             return;
                         const auto* card = static_cast<const store::ASSORT*>(w.model()->record(current.row()));
                         s.duplicateSource = *card;
                         s.hasDuplicateSource = true;
                         s.ctx.lastGoodsName = card->NAME.str();
                         if (w.currentTab() == static_cast<int>(CardTab::Group))
                             s.ctx.Group = card->GROUP.view();
                     });

    bool duplicate = false;
    std::vector<std::pair<QCheckBox*, bool*>> flags;
    w.setForm([&](Request r) {
        const bool dup = duplicate && r == Request::Insert;
        duplicate = false;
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
        const auto r = platform::startDetached("zolvcost.exe ", s.store.paths(), s.store.workDir(), s.programDirs);
        if (!r.started)
            notifyError(s.store.messages(), QString::fromStdString(r.error));
    });
    QObject::connect(count, &QPushButton::clicked, &w, [&] {
        if (w.currentRow() >= 0) {
            const auto* card = static_cast<const store::ASSORT*>(w.model()->record(w.currentRow()));
            if (auto f = factorsFromCard(*card)) {
                s.ctx.CTorg = f->ctorg;
                s.ctx.COpt = f->copt;
            }
        }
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
    if (chosen)
        *chosen = w.chosen<store::ASSORT>();
    return w.response();
}

std::optional<store::ASSORT> pickCard(GoodsSession& s, QWidget* parent)
{
    std::optional<store::ASSORT> chosen;
    openGoodsCatalogue(s, parent, Request::Select, &chosen);
    return chosen;
}

} // namespace zolvar::goods::ui
