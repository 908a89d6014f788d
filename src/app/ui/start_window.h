#pragma once

// The start window: password, data path, working year, other templates, re-index. It is the
// StartPrompt of the start-up: each next() shows the window as the start-up says and waits in
// a local event loop for the user's next action.

#include "app/startup.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zolvar::app::ui {

class StartWindow : public QDialog, public StartPrompt {
    Q_OBJECT
public:
    explicit StartWindow(QWidget* parent = nullptr);
    ~StartWindow() override;

    StartAnswer next(const StartView& view) override;
    void close() override;

    // The controls, for the window tests.
    QLineEdit* passwordEntry() const { return m_password; }
    QLabel* passwordPrompt() const { return m_passwordPrompt; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* indexButton() const { return m_index; }
    QLineEdit* dataPathEntry() const { return m_dataPath; }
    QCheckBox* otherTemplatesBox() const { return m_otherTemplates; }
    QPushButton* exitButton() const { return m_exit; }
    QSpinBox* yearEntry() const { return m_year; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void answer(StartAnswer::Kind kind);

    QLabel* m_passwordPrompt;
    QLineEdit* m_password;
    QPushButton* m_continue;
    QPushButton* m_index;
    QLineEdit* m_dataPath;
    QCheckBox* m_otherTemplates;
    QPushButton* m_exit;
    QSpinBox* m_year;

    QEventLoop* m_loop = nullptr;
    std::optional<StartAnswer> m_answer;
    QString m_shownPath;
    bool m_closing = false;
    bool m_firstShow = true;
};

} // namespace zolvar::app::ui
