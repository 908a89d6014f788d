/*
 * Shows the firm record for editing through a FirmEditor. The editor's record is copied into the
 * FIRMA table's buffer, over which the base form and its requisite and password entries are built,
 * while the flags and the settings-file preferences live in separate controls that loadControls
 * fills from the editor and storeControls writes back. A changed password must be typed again in
 * the entry below it, and m_repeatOwed records which password still waits for that. save refuses
 * while a repetition is owed, then hands controls and buffer to the editor and turns its
 * SaveResult into whether the form may close.
 */
#include "app/ui/firm_form.h"

#include "platform/codepage.h"
#include "widgets/form_keys.h"
#include "widgets/picture_edit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>

#include <cstring>

namespace zolvar::app::ui {

namespace cp = platform::cp1251;

namespace {

// Looks a field up by name in the FIRMA layout; the index from fieldIndex is used unchecked, so
// only names the layout has may be passed, as the tables and calls below do.
const platform::FieldDesc& fieldOf(const char* name)
{
    const auto& layout = store::FIRMA::layout();
    return layout.fields[static_cast<std::size_t>(layout.fieldIndex(name))];
}

/** Puts Windows-1251 text into a string field of the record image, blank-padded. */
void setFieldBytes(void* record, const std::string& name, std::string_view value)
{
    const platform::FieldDesc& f = fieldOf(name.c_str());
    // The value is cut to the field width and the rest is filled with blanks, with no terminator:
    // width 10 and "ABC" give 3 copied bytes and 7 spaces.
    char* bytes = static_cast<char*>(record) + f.offset;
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
// Index i here, in kFlagMembers and in m_flags must name the same flag; the box gets object name
// "flag" + (i + 1), and the Alt shortcuts reach indices 3 and 4 by number.
const FlagBox kFlags[7] = {
    {"Доп.фильтр", "Дополнительный фильтр\nв продаже товара"},
    {"Метка", "Разрешить\nметки на складе\nдля операции\nгрупповой продажи"},
    {"Ед.изм.", "Разрешить ввод\nединиц\nизмерения кол-ва"},
    {"Мышь", "Разрешить\n'прокрутку'\nколесиком\nмышки"},
    {"640x480", "Режим для\nэкрана\n640x480"},
    {"Шрифт", "Использовать для печати\nдокументов шрифт Courier new"},
    {"Жирный", "Установить жирный\nшрифт для печати\nдокументов по шаблонам"},
};

// Pointers to the FirmFlags members, so loadControls, storeControls and controlsChanged can walk
// all 7 flags by index instead of naming each.
bool FirmFlags::*const kFlagMembers[7] = {&FirmFlags::extraFilter, &FirmFlags::marks,      &FirmFlags::units,
                                          &FirmFlags::mouseWheel,  &FirmFlags::smallScreen, &FirmFlags::courierFont,
                                          &FirmFlags::boldFont};

// A spin box from 0 to max with the given object name and tip, parented to the form.
QSpinBox* precisionBox(QWidget* parent, const char* name, int max, const QString& tip)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, max);
    box->setToolTip(tip);
    return box;
}

} // namespace

// The base form works in Change mode over the FIRMA table; loadRecord fills that table's buffer
// from the editor before any entry is added.
FirmForm::FirmForm(FirmEditor& editor, store::DataStore& store, QWidget* parent)
    : widgets::FormWindow(store, store.table<store::FIRMA>(), widgets::Request::Change, parent),
      m_editor(editor),
      m_store(store)
{
    setObjectName("FirmForm");
    setWindowTitle(QStringLiteral("Реквизиты фирмы"));
    loadRecord();

    auto text = [this](const char* field, const QString& prompt, const QString& tip) {
        widgets::PictureEdit* e = addField(field, prompt, {}, tip);
        e->setObjectName(field);
        // The minimum width follows the field's width in average characters, capped at 45, so a
        // long field does not stretch the form past that.
        e->setMinimumWidth(fontMetrics().averageCharWidth() * std::min<int>(fieldOf(field).width, 45));
        return e;
    };
    for (const Requisite& r : kRequisites)
        text(r.field, QString::fromUtf8(r.prompt), QString::fromUtf8(r.tip));

    // Passwords: each with its repetition right below it.
    beginSection({});
    auto repeat = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        addRow(QStringLiteral("Повтори:"), e);
        return e;
    };
    // The passwords go through the same helper as the requisites, so they are "FIR:" entries too
    // and the ditto hook applies to them, but not to their repetitions.
    m_chief = text("FIR:PASSWORD", QStringLiteral("Шеф:"), QStringLiteral("это главный пароль - его нельзя забывать"));
    addBeside(m_chief, new QLabel(QStringLiteral("Пароль - уровень 5"), this));
    m_chiefRepeat = repeat("chiefRepeat");
    m_storekeeper = text("FIR:PASSWORD0", QStringLiteral("Кладовщик:"), QStringLiteral("это пароль кладовщика/оператора"));
    addBeside(m_storekeeper, new QLabel(QStringLiteral("Пароль - уровень 0"), this));
    m_storekeeperRepeat = repeat("storekeeperRepeat");
    // Passwords and repetitions alike take at most 16 characters and hide what is typed.
    for (QLineEdit* e : {m_chief, m_chiefRepeat, m_storekeeper, m_storekeeperRepeat}) {
        e->setMaxLength(16);
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(fontMetrics().averageCharWidth() * 16);
    }
    // Finishing a password starts its repetition; finishing a repetition checks it against the
    // password.
    connect(m_chief, &QLineEdit::editingFinished, this, [this] { passwordAccepted(m_chief, m_chiefRepeat); });
    connect(m_storekeeper, &QLineEdit::editingFinished, this,
            [this] { passwordAccepted(m_storekeeper, m_storekeeperRepeat); });
    connect(m_chiefRepeat, &QLineEdit::editingFinished, this, [this] { repeatAccepted(m_chief, m_chiefRepeat); });
    connect(m_storekeeperRepeat, &QLineEdit::editingFinished, this,
            [this] { repeatAccepted(m_storekeeper, m_storekeeperRepeat); });

    // Preference flags of the firm record.
    beginSection({});
    for (int i = 0; i < 7; ++i) {
        m_flags[i] = new QCheckBox(QString::fromUtf8(kFlags[i].text), this);
        m_flags[i]->setObjectName(QStringLiteral("flag%1").arg(i + 1));
        m_flags[i]->setToolTip(QString::fromUtf8(kFlags[i].tip));
        addRow({}, m_flags[i]);
    }
    // Alt+4 and Alt+5 toggle the mouse-wheel and the 640x480 flags from anywhere in the form.
    for (auto [key, index] : {std::pair{Qt::Key_4, 3}, std::pair{Qt::Key_5, 4}}) {
        auto* sc = new QShortcut(QKeySequence(Qt::ALT | key), this);
        connect(sc, &QShortcut::activated, this, [this, index] { m_flags[index]->toggle(); });
    }

    // Preferences of the settings file, under the requisites.
    beginSection({}, 0);
    m_currency = new QLineEdit(this);
    m_currency->setObjectName("BASE_VNAME");
    m_currency->setMaxLength(16);
    addRow(QStringLiteral("Название валюты учёта:"), m_currency);

    auto* words = new QGroupBox(QStringLiteral("Сумма прописью"), this);
    words->setToolTip(QStringLiteral("Только для суммы\nпрописью!"));
    auto* wbox = new QHBoxLayout(words);
    m_russian = new QRadioButton(QStringLiteral("По русски"), words);
    m_ukrainian = new QRadioButton(QStringLiteral("По украински"), words);
    for (QRadioButton* b : {m_russian, m_ukrainian}) {
        b->setToolTip(words->toolTip());
        wbox->addWidget(b);
    }
    addRow({}, words);

    const QString totalTip = QStringLiteral("Всего знаков,\nнапример %1");
    const QString decimalsTip = QStringLiteral("Знаков после\nдесятичной точки,\nнапример 2");
    // Total digits may go up to 20 and decimals up to 9; the tips suggest 12 total for price and
    // 10 for quantity.
    m_precision[0] = precisionBox(this, "PRC_A", 20, totalTip.arg(12));
    m_precision[1] = precisionBox(this, "PRC_B", 9, decimalsTip);
    m_precision[2] = precisionBox(this, "CLC_A", 20, totalTip.arg(10));
    m_precision[3] = precisionBox(this, "CLC_B", 9, decimalsTip);
    m_pricePicture = new QLabel(this);
    m_quantityPicture = new QLabel(this);
    // "Точность ввода": total digits, decimals and the picture they make, per row.
    auto* precisionTitle = new QLabel(QStringLiteral("Точность ввода"), this);
    addRow({}, precisionTitle);
    addRow(QStringLiteral("Цена:"), m_precision[0]);
    addBeside(m_precision[0], m_precision[1]);
    addBeside(m_precision[0], m_pricePicture);
    keys().addEntry(m_precision[1]);
    addRow(QStringLiteral("Количество:"), m_precision[2]);
    addBeside(m_precision[2], m_precision[3]);
    addBeside(m_precision[2], m_quantityPicture);
    keys().addEntry(m_precision[3]);
    // Any of the four boxes changing redraws both pictures, since each picture depends on a pair
    // of them.
    for (QSpinBox* b : m_precision)
        connect(b, &QSpinBox::valueChanged, this, &FirmForm::updatePictures);
    endSection();

    okButton()->setText(QStringLiteral("OK"));
    cancelButton()->setText(QStringLiteral("Отмена"));
    setLoadHook([this](const void*) { loadControls(); });
    setChangedHook([this] { return controlsChanged(); });
    // Ctrl+' in a requisite gives back the value it had before the last edit.
    setDittoHook([this](QWidget* w) {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e || !e->objectName().startsWith(QLatin1String("FIR:")))
            return;
        const std::string field = e->objectName().toStdString();
        if (const auto previous = m_editor.previousValue(field))
            setFieldBytes(m_store.table<store::FIRMA>().buffer(), field, *previous);
    });
    setSaveHook([this] { return save(); });

    prepare();
}

// Clearing m_repeatOwed means no repetition is owed for the record just loaded; this runs at
// construction and again when the save found the record changed elsewhere.
void FirmForm::loadRecord()
{
    auto& table = m_store.table<store::FIRMA>();
    table.rec() = m_editor.record();
    m_repeatOwed.clear();
}

QLineEdit* FirmForm::entry(const std::string& field) const
{
    return FormWindow::field(field);
}

// Language 1 selects Russian and any other value Ukrainian; the pictures are redrawn once after
// all four precision values are set.
void FirmForm::loadControls()
{
    // The repetitions start equal to the passwords: only a password typed anew owes one.
    for (auto [password, repeat] : {std::pair{m_chief, m_chiefRepeat}, std::pair{m_storekeeper, m_storekeeperRepeat}})
        if (!m_repeatOwed[password])
            repeat->setText(password->text());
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

// The currency name is trimmed and converted to Windows-1251; Russian is stored as 1 and Ukrainian
// as 2.
void FirmForm::storeControls()
{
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

// Uses the same trimming, conversion and language mapping as storeControls, so a currency with
// only trailing blanks added does not count as a change.
bool FirmForm::controlsChanged() const
{
    for (int i = 0; i < 7; ++i)
        if (m_flags[i]->isChecked() != m_editor.flags.*kFlagMembers[i])
            return true;
    const FirmPreferences& p = m_editor.preferences;
    return m_russian->isChecked() != (p.language == 1)
           || cp::fromUtf8(m_currency->text().trimmed().toStdString()) != p.baseCurrencyName
           || m_precision[0]->value() != p.prcA || m_precision[1]->value() != p.prcB
           || m_precision[2]->value() != p.clcA || m_precision[3]->value() != p.clcB;
}

bool FirmForm::save()
{
    // A changed password is saved only once it has been repeated the same: a typing slip in a
    // password nobody saw would lock its owner out at the next start.
    for (auto [password, repeat] : {std::pair{m_chief, m_chiefRepeat}, std::pair{m_storekeeper, m_storekeeperRepeat}}) {
        // A password edited but not yet accepted (no editingFinished yet) is accepted here, which
        // empties its repetition before the check that follows.
        if (password->isModified())
            passwordAccepted(password, repeat);
        // The chief's password is checked first; the first owed repetition that does not match
        // stops the save with the form still open.
        if (m_repeatOwed[password] && !repeatAccepted(password, repeat))
            return false;
    }
    storeControls();
    // The controls go to the editor first, then the buffer with the requisites and passwords
    // replaces the editor's record, and only then does the editor save.
    m_editor.record() = m_store.table<store::FIRMA>().rec();
    switch (m_editor.save()) {
    case FirmEditor::SaveResult::Saved:
    case FirmEditor::SaveResult::Unchanged: return true;
    // The other version is loaded into the buffer and the form stays open showing it.
    case FirmEditor::SaveResult::ChangedElsewhere: loadRecord(); return false; // shows the other version
    case FirmEditor::SaveResult::Failed: return false;
    }
    // Reached only for a result outside the listed cases; the form stays open.
    return false;
}

// Each label shows numberPicture(total digits, decimals) for its row: price from boxes 0 and 1,
// quantity from 2 and 3.
void FirmForm::updatePictures()
{
    m_pricePicture->setText(QString::fromStdString(numberPicture(m_precision[0]->value(), m_precision[1]->value())));
    m_quantityPicture->setText(QString::fromStdString(numberPicture(m_precision[2]->value(), m_precision[3]->value())));
}

void FirmForm::passwordAccepted(QLineEdit* password, QLineEdit* repeat)
{
    // Ignored while the mismatch message is up, because moving focus to the message box can make a
    // line edit report editingFinished.
    if (m_inMessage || !password->isModified())
        return;
    // Resetting the modified flag keeps a second editingFinished without new typing from emptying
    // the repetition again.
    password->setModified(false);
    m_repeatOwed[password] = true;
    repeat->clear();
    repeat->setFocus();
}

bool FirmForm::repeatAccepted(QLineEdit* password, QLineEdit* repeat)
{
    // Nothing owed, or a message already on screen, counts as accepted.
    if (m_inMessage || !m_repeatOwed[password])
        return true;
    if (FirmEditor::repeatMatches(password->text().toStdString(), repeat->text().toStdString())) {
        m_repeatOwed[password] = false;
        return true;
    }
    // m_inMessage is held for the whole time the message is shown, so focus changes during it do
    // not re-enter either password handler.
    m_inMessage = true;
    store::Message m;
    m.text = FirmEditor::mismatchText();
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    m_store.messages().show(m);
    m_inMessage = false;
    // The repetition stays owed and focus returns to the password with its text selected, ready to
    // be typed over.
    password->setFocus();
    password->selectAll();
    return false;
}

} // namespace zolvar::app::ui
