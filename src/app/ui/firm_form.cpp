#include "app/ui/firm_form.h"

#include "platform/codepage.h"
#include "widgets/form_keys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace zolvar::app::ui {

namespace cp = platform::cp1251;

namespace {

const platform::FieldDesc& fieldOf(const char* name)
{
    const auto& layout = store::FIRMA::layout();
    return layout.fields[static_cast<std::size_t>(layout.fieldIndex(name))];
}

QString fieldText(const store::FIRMA& rec, const char* name)
{
    const platform::FieldDesc& f = fieldOf(name);
    const std::string_view bytes(reinterpret_cast<const char*>(&rec) + f.offset, f.width);
    return QString::fromStdString(cp::toUtf8(runtime::clip(bytes)));
}

void setFieldText(store::FIRMA& rec, const char* name, const QString& text)
{
    const platform::FieldDesc& f = fieldOf(name);
    const std::string value = cp::fromUtf8(text.toStdString());
    char* bytes = reinterpret_cast<char*>(&rec) + f.offset;
    const std::size_t n = std::min<std::size_t>(value.size(), f.width);
    std::memcpy(bytes, value.data(), n);
    std::memset(bytes + n, ' ', f.width - n);
}

// The requisites in the form's order: field, prompt, tip.
struct Requisite {
    const char* field;
    const char* prompt;
    const char* tip;
};
const Requisite kRequisites[] = {
    {"FIR:NAME", "Предприятие", "напишите название Вашего предприятия"},
    {"FIR:ADRESS", "Адрес:", ""},
    {"FIR:DOCUMENT", "Свидетельство:", ""},
    {"FIR:DOCUMENT1", "Св-во выдано:", ""},
    {"FIR:PASPORT", "Паспорт:", ""},
    {"FIR:PASPORT1", "Выдан:", ""},
    {"FIR:TPHONE", "Телефон:", ""},
    {"FIR:FIO", "ФИО:", ""},
    {"FIR:STRINGVAR1", "Банк:", ""},
    {"FIR:STRINGVAR2", "РКЦ:", ""},
    {"FIR:STRINGV1", "РСчет:", ""},
    {"FIR:STRINGV2", "КСчет:", ""},
    {"FIR:STRINGV3", "БИК:", ""},
    {"FIR:STRINGV4", "ИНН:", ""},
};

struct FlagBox {
    const char* text;
    const char* tip;
};
const FlagBox kFlags[7] = {
    {"Доп.фильтр", "Дополнительный фильтр\nв продаже товара"},
    {"Метка", "Разрешить\nметки на складе\nдля операции\nгрупповой продажи"},
    {"Ед.изм.", "Разрешить ввод\nединиц\nизмерения кол-ва"},
    {"Мышь", "Разрешить\n'прокрутку'\nколесиком\nмышки"},
    {"640x480", "Режим для\nэкрана\n640x480"},
    {"Шрифт", "Использовать для печати\nдокументов шрифт Courier new"},
    {"Жирный", "Установить жирный\nшрифт для печати\nдокументов по шаблонам"},
};

bool FirmFlags::*const kFlagMembers[7] = {&FirmFlags::extraFilter, &FirmFlags::marks,      &FirmFlags::units,
                                          &FirmFlags::mouseWheel,  &FirmFlags::smallScreen, &FirmFlags::courierFont,
                                          &FirmFlags::boldFont};

QSpinBox* precisionBox(QWidget* parent, const char* name, int max, const QString& tip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, max);
    box->setToolTip(tip);
    return box;
}

} // namespace

FirmForm::FirmForm(FirmEditor& editor, store::MessageSink& messages, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_messages(messages)
{
    setObjectName("FirmForm");
    setWindowTitle(QStringLiteral("Реквизиты фирмы"));

    auto* requisites = new QGroupBox(this);
    auto* grid = new QGridLayout(requisites);
    int row = 0;
    for (const Requisite& r : kRequisites)
        addEntry(grid, row++, r.field, QString::fromUtf8(r.prompt), QString::fromUtf8(r.tip));

    // Passwords: each with its repetition right below it.
    auto* passwords = new QGroupBox(this);
    auto* pgrid = new QGridLayout(passwords);
    QLineEdit* chief = addEntry(pgrid, 0, "FIR:PASSWORD", QStringLiteral("Шеф:"),
                                QStringLiteral("это главный пароль - его нельзя забывать"));
    pgrid->addWidget(new QLabel(QStringLiteral("Пароль - уровень 5"), passwords), 0, 2);
    auto* chiefRepeatPrompt = new QLabel(QStringLiteral("Повтори:"), passwords);
    m_chiefRepeat = new QLineEdit(passwords);
    m_chiefRepeat->setObjectName("chiefRepeat");
    chiefRepeatPrompt->setBuddy(m_chiefRepeat);
    pgrid->addWidget(chiefRepeatPrompt, 1, 0);
    pgrid->addWidget(m_chiefRepeat, 1, 1);
    QLineEdit* storekeeper = addEntry(pgrid, 2, "FIR:PASSWORD0", QStringLiteral("Кладовщик:"),
                                      QStringLiteral("это пароль кладовщика/оператора"));
    pgrid->addWidget(new QLabel(QStringLiteral("Пароль - уровень 0"), passwords), 2, 2);
    auto* storeRepeatPrompt = new QLabel(QStringLiteral("Повтори:"), passwords);
    m_storekeeperRepeat = new QLineEdit(passwords);
    m_storekeeperRepeat->setObjectName("storekeeperRepeat");
    storeRepeatPrompt->setBuddy(m_storekeeperRepeat);
    pgrid->addWidget(storeRepeatPrompt, 3, 0);
    pgrid->addWidget(m_storekeeperRepeat, 3, 1);
    for (QLineEdit* e : {chief, m_chiefRepeat, storekeeper, m_storekeeperRepeat}) {
        e->setMaxLength(16);
        e->setEchoMode(QLineEdit::Password);
    }
    connect(chief, &QLineEdit::editingFinished, this, [this, chief] { passwordAccepted(chief, m_chiefRepeat); });
    connect(storekeeper, &QLineEdit::editingFinished, this,
            [this, storekeeper] { passwordAccepted(storekeeper, m_storekeeperRepeat); });
    connect(m_chiefRepeat, &QLineEdit::editingFinished, this, [this, chief] { repeatAccepted(chief, m_chiefRepeat); });
    connect(m_storekeeperRepeat, &QLineEdit::editingFinished, this,
            [this, storekeeper] { repeatAccepted(storekeeper, m_storekeeperRepeat); });

    // Preference flags of the firm record.
    auto* flags = new QGroupBox(this);
    auto* fbox = new QVBoxLayout(flags);
    for (int i = 0; i < 7; ++i) {
        m_flags[i] = new QCheckBox(QString::fromUtf8(kFlags[i].text), flags);
        m_flags[i]->setObjectName(QStringLiteral("flag%1").arg(i + 1));
        m_flags[i]->setToolTip(QString::fromUtf8(kFlags[i].tip));
        fbox->addWidget(m_flags[i]);
    }
    // Alt+4 and Alt+5 toggle the mouse-wheel and the 640x480 flags from anywhere in the form.
    for (auto [key, index] : {std::pair{Qt::Key_4, 3}, std::pair{Qt::Key_5, 4}}) {
        auto* sc = new QShortcut(QKeySequence(Qt::ALT | key), this);
        connect(sc, &QShortcut::activated, this, [this, index] { m_flags[index]->toggle(); });
    }

    // Preferences of the settings file.
    auto* prefs = new QGroupBox(this);
    auto* sgrid = new QGridLayout(prefs);
    auto* currencyPrompt = new QLabel(QStringLiteral("Название валюты учёта:"), prefs);
    m_currency = new QLineEdit(prefs);
    m_currency->setObjectName("BASE_VNAME");
    m_currency->setMaxLength(16);
    currencyPrompt->setBuddy(m_currency);
    sgrid->addWidget(currencyPrompt, 0, 0);
    sgrid->addWidget(m_currency, 0, 1, 1, 3);

    auto* words = new QGroupBox(QStringLiteral("Сумма прописью"), prefs);
    words->setToolTip(QStringLiteral("Только для суммы\nпрописью!"));
    auto* wbox = new QHBoxLayout(words);
    m_russian = new QRadioButton(QStringLiteral("По русски"), words);
    m_ukrainian = new QRadioButton(QStringLiteral("По украински"), words);
    for (QRadioButton* b : {m_russian, m_ukrainian}) {
        b->setToolTip(words->toolTip());
        wbox->addWidget(b);
    }
    sgrid->addWidget(words, 1, 0, 1, 4);

    auto* precision = new QGroupBox(QStringLiteral("Точность ввода"), prefs);
    auto* pg = new QGridLayout(precision);
    const QString totalTip = QStringLiteral("Всего знаков,\nнапример %1");
    const QString decimalsTip = QStringLiteral("Знаков после\nдесятичной точки,\nнапример 2");
    m_precision[0] = precisionBox(precision, "PRC_A", 20, totalTip.arg(12));
    m_precision[1] = precisionBox(precision, "PRC_B", 9, decimalsTip);
    m_precision[2] = precisionBox(precision, "CLC_A", 20, totalTip.arg(10));
    m_precision[3] = precisionBox(precision, "CLC_B", 9, decimalsTip);
    m_pricePicture = new QLabel(precision);
    m_quantityPicture = new QLabel(precision);
    auto* pricePrompt = new QLabel(QStringLiteral("Цена:"), precision);
    auto* quantityPrompt = new QLabel(QStringLiteral("Количество:"), precision);
    pricePrompt->setBuddy(m_precision[0]);
    quantityPrompt->setBuddy(m_precision[2]);
    pg->addWidget(pricePrompt, 0, 0);
    pg->addWidget(m_precision[0], 0, 1);
    pg->addWidget(m_precision[1], 0, 2);
    pg->addWidget(m_pricePicture, 0, 3);
    pg->addWidget(quantityPrompt, 1, 0);
    pg->addWidget(m_precision[2], 1, 1);
    pg->addWidget(m_precision[3], 1, 2);
    pg->addWidget(m_quantityPicture, 1, 3);
    for (QSpinBox* b : m_precision)
        connect(b, &QSpinBox::valueChanged, this, &FirmForm::updatePictures);
    sgrid->addWidget(precision, 2, 0, 1, 4);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // Enter in an entry moves on instead of closing the form.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Ok)->setDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirmForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirmForm::reject);

    // Enter moves from entry to entry, as in every form: a password is typed, Enter, and
    // typed again in "Повтори:"; only Enter in the last entry (or the OK button) saves.
    auto* keys = m_keys = new widgets::FormKeys(this, [this] { accept(); });
    for (const Requisite& r : kRequisites)
        keys->addEntry(m_entries[r.field]);
    for (QWidget* w : {static_cast<QWidget*>(chief), static_cast<QWidget*>(m_chiefRepeat),
                       static_cast<QWidget*>(storekeeper), static_cast<QWidget*>(m_storekeeperRepeat),
                       static_cast<QWidget*>(m_currency)})
        keys->addEntry(w);
    for (QSpinBox* b : m_precision)
        keys->addEntry(b);
    keys->onDitto([this](QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->objectName().startsWith(QLatin1String("FIR:")))
            restorePrevious(e);
    });

    auto* right = new QVBoxLayout;
    right->addWidget(passwords);
    right->addWidget(flags);
    auto* columns = new QHBoxLayout;
    columns->addWidget(requisites, 3);
    columns->addLayout(right, 2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(prefs);
    all->addWidget(buttons);

    load();
    m_keys->markClean();
}

void FirmForm::reject()
{
    // Esc or Cancel with something typed: ask before dropping it, as every form does.
    bool flagsChanged = false;
    for (int i = 0; i < 7; ++i)
        flagsChanged = flagsChanged || m_flags[i]->isChecked() != m_editor.flags.*kFlagMembers[i];
    if (m_keys->edited() || flagsChanged || m_russian->isChecked() != (m_editor.preferences.language == 1)) {
        switch (m_messages.show(store::standardMessage(33))) {
        case store::Button::Yes: accept(); return;
        case store::Button::No: break;
        default: return; // back to the form
        }
    }
    QDialog::reject();
}

QLineEdit* FirmForm::addEntry(QGridLayout* grid, int row, const char* field, const QString& prompt, const QString& tip)
{
    auto* parent = grid->parentWidget();
    auto* label = new QLabel(prompt, parent);
    auto* e = new QLineEdit(parent);
    e->setObjectName(field);
    e->setMaxLength(fieldOf(field).width);
    e->setToolTip(tip);
    e->setMinimumWidth(fontMetrics().averageCharWidth() * std::min<int>(fieldOf(field).width, 45));
    label->setBuddy(e);
    e->installEventFilter(this);
    grid->addWidget(label, row, 0);
    grid->addWidget(e, row, 1);
    m_entries[field] = e;
    return e;
}

QLineEdit* FirmForm::entry(const std::string& field) const
{
    const auto it = m_entries.find(field);
    return it == m_entries.end() ? nullptr : it->second;
}

void FirmForm::load()
{
    const store::FIRMA& rec = m_editor.record();
    for (auto& [field, e] : m_entries)
        e->setText(fieldText(rec, field.c_str()));
    m_chiefRepeat->setText(m_entries["FIR:PASSWORD"]->text());
    m_storekeeperRepeat->setText(m_entries["FIR:PASSWORD0"]->text());
    m_repeatOwed.clear();
    for (int i = 0; i < 7; ++i)
        m_flags[i]->setChecked(m_editor.flags.*kFlagMembers[i]);
    const FirmPreferences& p = m_editor.preferences;
    m_currency->setText(QString::fromStdString(cp::toUtf8(p.baseCurrencyName)));
    (p.language == 1 ? m_russian : m_ukrainian)->setChecked(true);
    m_precision[0]->setValue(p.prcA);
    m_precision[1]->setValue(p.prcB);
    m_precision[2]->setValue(p.clcA);
    m_precision[3]->setValue(p.clcB);
    updatePictures();
}

void FirmForm::storeInto()
{
    store::FIRMA& rec = m_editor.record();
    for (auto& [field, e] : m_entries)
        setFieldText(rec, field.c_str(), e->text());
    for (int i = 0; i < 7; ++i)
        m_editor.flags.*kFlagMembers[i] = m_flags[i]->isChecked();
    FirmPreferences& p = m_editor.preferences;
    p.baseCurrencyName = cp::fromUtf8(m_currency->text().trimmed().toStdString());
    p.language = m_russian->isChecked() ? 1 : 2;
    p.prcA = m_precision[0]->value();
    p.prcB = m_precision[1]->value();
    p.clcA = m_precision[2]->value();
    p.clcB = m_precision[3]->value();
}

void FirmForm::updatePictures()
{
    m_pricePicture->setText(QString::fromStdString(numberPicture(m_precision[0]->value(), m_precision[1]->value())));
    m_quantityPicture->setText(QString::fromStdString(numberPicture(m_precision[2]->value(), m_precision[3]->value())));
}

void FirmForm::passwordAccepted(QLineEdit* password, QLineEdit* repeat)
{
    if (m_inMessage || !password->isModified())
        return;
    password->setModified(false);
    m_repeatOwed[password] = true;
    repeat->clear();
    repeat->setFocus();
}

bool FirmForm::repeatAccepted(QLineEdit* password, QLineEdit* repeat)
{
    if (m_inMessage || !m_repeatOwed[password])
        return true;
    if (FirmEditor::repeatMatches(password->text().toStdString(), repeat->text().toStdString())) {
        m_repeatOwed[password] = false;
        return true;
    }
    m_inMessage = true;
    store::Message m;
    m.text = FirmEditor::mismatchText();
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    m_messages.show(m);
    m_inMessage = false;
    password->setFocus();
    password->selectAll();
    return false;
}

void FirmForm::accept()
{
    // A changed password is saved only once it has been repeated the same: a typing slip in a
    // password nobody saw would lock its owner out at the next start.
    for (auto [password, repeat] : {std::pair{m_entries["FIR:PASSWORD"], m_chiefRepeat},
                                    std::pair{m_entries["FIR:PASSWORD0"], m_storekeeperRepeat}}) {
        if (password->isModified())
            passwordAccepted(password, repeat);
        if (m_repeatOwed[password] && !repeatAccepted(password, repeat))
            return;
    }
    storeInto();
    switch (m_editor.save()) {
    case FirmEditor::SaveResult::Saved:
    case FirmEditor::SaveResult::Unchanged: QDialog::accept(); return;
    case FirmEditor::SaveResult::ChangedElsewhere: load(); return;
    case FirmEditor::SaveResult::Failed: return;
    }
}

void FirmForm::restorePrevious(QLineEdit* e)
{
    const auto previous = m_editor.previousValue(e->objectName().toStdString());
    if (!previous)
        return;
    e->setText(QString::fromStdString(cp::toUtf8(*previous)));
    e->setModified(true);
    e->selectAll();
}

bool FirmForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier))
        return QDialog::eventFilter(watched, event);
    // Ctrl with the key right of the semicolon key: "'" on a Latin layout, "э" on a Russian
    // one; the scan code catches whatever else a layout puts there (48 is that key under X11).
    const bool ditto = key->key() == Qt::Key_Apostrophe || key->key() == 0x042D /* Э */ ||
                       key->key() == 0x044D /* э */ || key->nativeScanCode() == 48;
    if (!ditto)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            restorePrevious(e);
    event->accept();
    return true;
}

} // namespace zolvar::app::ui
