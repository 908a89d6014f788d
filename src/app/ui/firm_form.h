#pragma once

// "Реквизиты фирмы": the firm's requisites, the two passwords with their repetition, the
// preference flags of the firm record and the preferences kept in the settings file. The
// rules live in FirmEditor; this is the window over it.

#include "app/firm_editor.h"

#include <QDialog>

#include <map>
#include <string>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace zolvar::widgets {
class FormKeys;
}

namespace zolvar::app::ui {

class FirmForm : public QDialog {
    Q_OBJECT
public:
    FirmForm(FirmEditor& editor, store::MessageSink& messages, QWidget* parent = nullptr);

    /** The entry of a field of the firm record ("FIR:NAME"), or null. */
    QLineEdit* entry(const std::string& field) const;
    QLineEdit* chiefRepeat() const { return m_chiefRepeat; }
    QLineEdit* storekeeperRepeat() const { return m_storekeeperRepeat; }
    /** The flag boxes in their order in FIR:STRINGV8 (0 = "Доп.фильтр" .. 6 = "Жирный"). */
    QCheckBox* flagBox(int index) const { return m_flags[index]; }
    QLineEdit* currencyEntry() const { return m_currency; }
    QRadioButton* russianOption() const { return m_russian; }
    QRadioButton* ukrainianOption() const { return m_ukrainian; }
    QSpinBox* precision(int index) const { return m_precision[index]; } ///< PRC_A, PRC_B, CLC_A, CLC_B
    QLabel* pricePictureLabel() const { return m_pricePicture; }
    QLabel* quantityPictureLabel() const { return m_quantityPicture; }

    /** OK: save and close when the save went through. */
    void accept() override;
    /** Esc / Cancel: with something changed, message 33 first (Yes saves, No drops, Cancel
     *  stays). */
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addEntry(QGridLayout* grid, int row, const char* field, const QString& prompt, const QString& tip);
    void load();
    void storeInto();
    void updatePictures();
    void passwordAccepted(QLineEdit* password, QLineEdit* repeat);
    /** False (message shown, focus on the password) when the repetition differs. */
    bool repeatAccepted(QLineEdit* password, QLineEdit* repeat);
    void restorePrevious(QLineEdit* entry);

    FirmEditor& m_editor;
    store::MessageSink& m_messages;
    std::map<std::string, QLineEdit*> m_entries;
    widgets::FormKeys* m_keys = nullptr;
    QLineEdit* m_chiefRepeat = nullptr;
    QLineEdit* m_storekeeperRepeat = nullptr;
    QCheckBox* m_flags[7] = {};
    QLineEdit* m_currency = nullptr;
    QRadioButton* m_russian = nullptr;
    QRadioButton* m_ukrainian = nullptr;
    QSpinBox* m_precision[4] = {};
    QLabel* m_pricePicture = nullptr;
    QLabel* m_quantityPicture = nullptr;
    bool m_inMessage = false;
    // Each password whose repetition is still owed: set when the password is accepted,
    // cleared when the repetition matches.
    std::map<QLineEdit*, bool> m_repeatOwed;
};

} // namespace zolvar::app::ui
