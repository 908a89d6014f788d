#pragma once

// "Реквизиты фирмы": the firm's requisites, the two passwords with their repetition, the
// preference flags of the firm record and the preferences kept in the settings file. The
// rules live in FirmEditor; this is the window over it, declared on the window kit's form
// like every other form (Enter to the next entry, Esc asks before dropping a change).

#include "app/firm_editor.h"
#include "widgets/form_window.h"

#include <map>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace zolvar::app::ui {

class FirmForm : public widgets::FormWindow {
    Q_OBJECT
public:
    /** The form over the editor's record; ready to show (or run()). */
    FirmForm(FirmEditor& editor, store::DataStore& store, QWidget* parent = nullptr);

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

private:
    /** The editor's record into the table's buffer, the repetitions equal to the passwords. */
    void loadRecord();
    void loadControls();
    void storeControls();
    bool controlsChanged() const;
    bool save();
    void updatePictures();
    void passwordAccepted(QLineEdit* password, QLineEdit* repeat);
    /** False (message shown, focus on the password) when the repetition differs. */
    bool repeatAccepted(QLineEdit* password, QLineEdit* repeat);

    FirmEditor& m_editor;
    store::DataStore& m_store;
    QLineEdit* m_chief = nullptr;
    QLineEdit* m_storekeeper = nullptr;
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
