/*
 * Builds the start dialog and makes it a blocking prompt. next() fills the controls from the view,
 * then spins a local QEventLoop until a button, a changed data path, closing or Escape calls
 * answer(). answer() copies every field into m_answer, with texts converted to cp1251, and quits
 * the loop. Once m_closing is set, any later next() returns Exit at once without waiting.
 */
#include "app/ui/start_window.h"

#include "platform/codepage.h"

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace zolvar::app::ui {

namespace cp = platform::cp1251;

StartWindow::StartWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("StartWindow");
    setToolTip(QStringLiteral("~Старт"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogYesButton));

    // Controls in their order: it is also the tab order.
    m_passwordPrompt = new QLabel(QStringLiteral("Пароль:"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName("password");
    m_password->setMaxLength(16);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("укажите пароль , если необходимо"));
    m_passwordPrompt->setBuddy(m_password);

    m_continue = new QPushButton(QStringLiteral("Продолжить"), this);
    m_continue->setObjectName("continue");
    m_continue->setToolTip(QStringLiteral("нажмите для работы с программой"));
    m_continue->setDefault(true);

    m_index = new QPushButton(QStringLiteral("Индексировать базу данных"), this);
    m_index->setObjectName("index");

    auto* pathPrompt = new QLabel(QStringLiteral("Путь к данным:"), this);
    m_dataPath = new QLineEdit(this);
    m_dataPath->setObjectName("dataPath");
    m_dataPath->setMaxLength(30);
    m_dataPath->setToolTip(QStringLiteral("Каталог , где находятся\nВаши  данные, если Вы\n"
                                          "не знаете что такое каталог,\nто оставьте это поле пустым!"));
    pathPrompt->setBuddy(m_dataPath);

    m_otherTemplates = new QCheckBox(QStringLiteral("Другие шаблоны"), this);
    m_otherTemplates->setObjectName("otherTemplates");
    m_otherTemplates->setToolTip(QStringLiteral("Использовать для\nпечати шаблоны\nбез шрифта Consultant"));

    m_exit = new QPushButton(QStringLiteral("Выход"), this);
    m_exit->setObjectName("exit");
    m_exit->setToolTip(QStringLiteral("нажмите для выхода"));

    auto* yearPrompt = new QLabel(QStringLiteral("Год:"), this);
    m_year = new QSpinBox(this);
    m_year->setObjectName("year");
    m_year->setRange(1801, 9999);
    m_year->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Wide enough for about eight digits, although a year needs at most four.
    m_year->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    m_year->setToolTip(QStringLiteral("Если Вам нужно\nпосмотреть данные\nне за текущий период\n"
                                      "(год), а за предыдущий\nпериод (год)"));
    yearPrompt->setBuddy(m_year);

    auto* grid = new QGridLayout;
    grid->addWidget(m_passwordPrompt, 0, 0);
    grid->addWidget(m_password, 0, 1);
    grid->addWidget(m_continue, 0, 2);
    grid->addWidget(m_index, 1, 1, 1, 2);
    grid->addWidget(pathPrompt, 2, 0);
    grid->addWidget(m_dataPath, 2, 1, 1, 2);
    grid->addWidget(m_otherTemplates, 3, 1);
    grid->addWidget(m_exit, 3, 2);
    grid->addWidget(yearPrompt, 4, 0);
    grid->addWidget(m_year, 4, 1);
    // Column 1 is at least 16 'W' wide, the same count as the password's maximum length.
    grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    setLayout(grid);

    connect(m_continue, &QPushButton::clicked, this, [this] { answer(StartAnswer::Kind::Continue); });
    connect(m_index, &QPushButton::clicked, this, [this] { answer(StartAnswer::Kind::Reindex); });
    connect(m_exit, &QPushButton::clicked, this, [this] { answer(StartAnswer::Kind::Exit); });
    // The path counts as entered when the user leaves the entry (or presses Enter) with a new text.
    connect(m_dataPath, &QLineEdit::editingFinished, this, [this] {
        // next() sets the text itself; comparing with m_shownPath keeps that, or focus leaving an
        // unchanged field, from counting as an answer.
        if (m_dataPath->text() != m_shownPath)
            answer(StartAnswer::Kind::DataPathEntered);
    });
}

StartWindow::~StartWindow() = default;

void StartWindow::answer(StartAnswer::Kind kind)
{
    // Nothing is answered when no next() is waiting or an answer is already taken this round, so
    // the first action wins. For example, after "Выход" is clicked, a following close event adds
    // nothing.
    if (!m_loop || m_answer)
        return;
    StartAnswer a;
    a.kind = kind;
    a.password = cp::fromUtf8(m_password->text().toStdString());
    a.dataPath = cp::fromUtf8(m_dataPath->text().toStdString());
    a.year = m_year->value();
    a.otherTemplates = m_otherTemplates->isChecked();
    m_answer = a;
    m_loop->quit();
}

StartAnswer StartWindow::next(const StartView& view)
{
    setWindowTitle(QString::fromStdString(view.titleUtf8));
    m_shownPath = QString::fromStdString(cp::toUtf8(view.dataPath));
    // A server's connection URI is longer than a folder may be typed; the field must show it
    // whole, or an Enter would log in with a cut URI.
    m_dataPath->setMaxLength(std::max(30, static_cast<int>(m_shownPath.size())));
    m_dataPath->setText(m_shownPath);
    m_year->setValue(view.year);
    m_otherTemplates->setChecked(view.otherTemplates);
    m_passwordPrompt->setVisible(view.passwordVisible);
    m_password->setVisible(view.passwordVisible);
    // After a re-index the focus leaves its button, so that the next Enter logs in instead of
    // starting the rebuild again.
    const bool afterReindex = m_answer && m_answer->kind == StartAnswer::Kind::Reindex;
    const bool first = m_firstShow;
    if (m_firstShow) {
        m_firstShow = false;
        show();
        raise();
        activateWindow();
    }
    if (first || afterReindex) {
        if (view.passwordVisible)
            m_password->setFocus();
        else
            m_continue->setFocus();
    }

    QEventLoop loop;
    m_loop = &loop;
    m_answer.reset();
    // After close() or a close event the loop is not entered, m_answer stays empty and the result
    // is Exit.
    if (!m_closing)
        loop.exec();
    m_loop = nullptr;
    if (!m_answer) {
        StartAnswer exit;
        exit.kind = StartAnswer::Kind::Exit;
        return exit;
    }
    return *m_answer;
}

void StartWindow::close()
{
    // Hides the window without answering, so every later next() returns Exit at once.
    m_closing = true;
    hide();
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window is "Выход".
    answer(StartAnswer::Kind::Exit);
    // answer() runs first so a waiting next() gets Exit; m_closing then stops any further wait.
    m_closing = true;
    event->accept();
}

void StartWindow::reject()
{
    // Escape is handled like closing, but the dialog is only hidden.
    answer(StartAnswer::Kind::Exit);
    m_closing = true;
    hide();
}

} // namespace zolvar::app::ui
