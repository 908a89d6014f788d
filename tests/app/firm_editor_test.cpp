// The firm form's logic: flags in FIR:STRINGV8, preferences, pictures, saving only a changed
// record, another workstation's change, and the values Ctrl+' brings back.

#include "app_fixture.h"

#include "app/firm_editor.h"
#include "app/main_frame.h"

namespace zolvar::app::test {

class FirmEditorTest : public AppTest {
protected:
    // The firm record starts with this STRINGV8 text, so the flag tests can see which characters
    // change; the login with the chief's password comes before the main frame.
    void SetUp() override
    {
        makeFirm("boss", "kl", "   00001234567890123");
        ASSERT_EQ(login({continueWith("boss")}), ExitNormal);
        frame = std::make_unique<MainFrame>(*store, ctx, today());
        frame->initialise();
    }

    // Each form reads the firm afresh, while previous is kept across forms; that is how
    // previousValue sees the last saved record.
    std::unique_ptr<FirmEditor> openForm()
    {
        const bool found = frame->readFirm();
        return std::make_unique<FirmEditor>(*store, ctx, found, previous);
    }

    /** The firm record as another workstation sees it. */
    store::FIRMA readElsewhere()
    {
        // A second store over the same directory with its own sink, so its messages do not land in
        // the fixture's sink.
        store::RecordingMessageSink otherSink;
        store::DataStore other(dir(), otherSink, wait);
        auto& f = other.open<store::FIRMA>();
        // Positioned before the first record, so next() reads the one record makeFirm added.
        f.file().setBefore(0);
        EXPECT_EQ(f.file().next(f.buffer()), 0);
        return f.rec();
    }

    std::unique_ptr<MainFrame> frame;
    std::optional<store::FIRMA> previous;
};

TEST_F(FirmEditorTest, FlagsGoToTheirPositionsAndTheRestOfTheFieldStays)
{
    auto form = openForm();
    EXPECT_EQ(form->flags, FirmFlags{});
    form->flags = {true, false, true, true, false, false, true};
    ASSERT_EQ(form->save(), FirmEditor::SaveResult::Saved);
    // The seven flags take the first seven characters, '1' for a set flag; the characters from the
    // eighth on keep their text.
    EXPECT_EQ(readElsewhere().STRINGV8.raw(), "1 110011234567890123");
    EXPECT_EQ(ctx.flags, form->flags);

    form = openForm();
    form->flags = {};
    ASSERT_EQ(form->save(), FirmEditor::SaveResult::Saved);
    // Clearing every flag brings back the exact opening text: blanks in the first three places and
    // '0' in the next four.
    EXPECT_EQ(readElsewhere().STRINGV8.raw(), "   00001234567890123");
}

TEST_F(FirmEditorTest, UnchangedRecordIsNotRewritten)
{
    auto form = openForm();
    // Another workstation renames the firm after this form opened; saving without a change
    // here must neither overwrite that nor complain about it.
    {
        store::RecordingMessageSink otherSink;
        store::DataStore other(dir(), otherSink, wait);
        auto& f = other.open<store::FIRMA>();
        f.file().setBefore(0);
        ASSERT_EQ(f.file().next(f.buffer()), 0);
        f.rec().NAME = "Другая"_cp;
        ASSERT_EQ(other.update(f), 0);
    }
    EXPECT_EQ(form->save(), FirmEditor::SaveResult::Unchanged);
    EXPECT_TRUE(sink.shown().empty());
    EXPECT_EQ(readElsewhere().NAME.str(), "Другая"_cp);
}

TEST_F(FirmEditorTest, ChangeMadeElsewhereShowsMessage38AndRereads)
{
    auto form = openForm();
    {
        store::RecordingMessageSink otherSink;
        store::DataStore other(dir(), otherSink, wait);
        auto& f = other.open<store::FIRMA>();
        f.file().setBefore(0);
        ASSERT_EQ(f.file().next(f.buffer()), 0);
        f.rec().TPHONE = "555-55-55";
        ASSERT_EQ(other.update(f), 0);
    }
    form->record().FIO = "Иванов И.И."_cp;
    // The record changed elsewhere after the form opened, so this edit is refused with message 38
    // and the form takes the stored record.
    EXPECT_EQ(form->save(), FirmEditor::SaveResult::ChangedElsewhere);
    EXPECT_EQ(sink.codes(), std::vector<int>{38});
    EXPECT_EQ(form->record().TPHONE.str(), "555-55-55") << "the form shows the record as it is now";
    EXPECT_EQ(form->record().FIO.str(), "") << "this edit was not written";

    form->record().FIO = "Иванов И.И."_cp;
    EXPECT_EQ(form->save(), FirmEditor::SaveResult::Saved) << "the second OK is checked against the re-read record";
    const store::FIRMA now = readElsewhere();
    EXPECT_EQ(now.FIO.str(), "Иванов И.И."_cp);
    EXPECT_EQ(now.TPHONE.str(), "555-55-55");
}

TEST_F(FirmEditorTest, PreferencesPicturesAndLanguage)
{
    auto form = openForm();
    // The price picture's width comes from prcA and its decimals from prcB: 12.2 by default, and
    // 14 with 3 gives @n-_14.3.
    EXPECT_EQ(form->pricePicture(), "@n-_12.2");
    form->preferences.prcA = 14;
    form->preferences.prcB = 3;
    form->preferences.language = 2;
    form->preferences.baseCurrencyName = "";
    EXPECT_EQ(form->pricePicture(), "@n-_14.3");
    EXPECT_EQ(form->save(), FirmEditor::SaveResult::Unchanged) << "settings-file preferences are not the record";
    EXPECT_EQ(ctx.pricePicture, "@n-_14.3");
    // An empty base currency name is replaced in the context by the default one.
    EXPECT_EQ(ctx.baseCurrencyName, "Руб."_cp);
    EXPECT_EQ(store->profile().read("Other", "Language"), "2") << "Language is written at once";
    EXPECT_EQ(store->profile().read("Other", "PRC_A", "none"), "none") << "the rest waits for the main window's close";
}

TEST_F(FirmEditorTest, PasswordRepeatAndPreviousValues)
{
    // Trailing spaces of the repeat are ignored but case is not, and an empty repeat does not
    // match.
    EXPECT_TRUE(FirmEditor::repeatMatches("Secret", "Secret  "));
    EXPECT_FALSE(FirmEditor::repeatMatches("Secret", "secret"));
    EXPECT_FALSE(FirmEditor::repeatMatches("Secret", ""));
    EXPECT_EQ(FirmEditor::mismatchText(), "Вы ввели не верный пароль!|Повторите ввод с начала! ");

    auto form = openForm();
    form->record().NAME = "Первое имя"_cp;
    EXPECT_EQ(form->previousValue("FIR:NAME"), "ООО Ромашка"_cp) << "before any save: the value the form opened with";
    ASSERT_EQ(form->save(), FirmEditor::SaveResult::Saved);

    form = openForm();
    form->record().NAME = "Второе"_cp;
    // previousValue takes the field name with or without the FIR: prefix; an unknown name gives
    // nullopt.
    EXPECT_EQ(form->previousValue("NAME"), "Первое имя"_cp);
    // The password is found the same way as any other field.
    EXPECT_EQ(form->previousValue("FIR:PASSWORD"), "boss");
    EXPECT_EQ(form->previousValue("FIR:NOSUCH"), std::nullopt);
}

} // namespace zolvar::app::test
