/*
 * Tests the standard messages. standardMessage builds each message's text, caption, buttons,
 * default button, icon and stop flag from a code, an argument and a SavedError. Store::message
 * shows a saved error once and then forgets it. A stopping message is shown through the sink
 * before StopProgram is thrown.
 */
#include "store/messages.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

namespace zolvar::store::test {

namespace {

// Builds a SavedError from an ISAM code and text, plus an optional file-system code and text,
// which are zero and empty if omitted.
SavedError err(int code, std::string text, int fsCode = 0, std::string fsText = {})
{
    return SavedError{code, std::move(text), fsCode, std::move(fsText)};
}

} // namespace

TEST(StandardMessages, TextsCaptionsButtonsAndIcons)
{
    using B = Button;
    // One expected message. The argument and the saved error go into standardMessage, and the rest
    // is compared field by field.
    struct Case {
        int code;
        std::string arg;
        SavedError error;
        std::string text;
        std::string caption;
        std::vector<Button> buttons;
        Button defaultButton;
        Icon icon;
    } cases[] = {
        {1, "DATA2008\\ASSORT.DAT   ", {}, "Файл DATA2008\\ASSORT.DAT не соответствует описанию. Нажмите OK для завершения программы.",
         "Недопустимая структура файла", {B::Ok}, B::Ok, Icon::Info},
        {15, "ASSORT", err(5, "Access Denied"),
         "Ошибка - [Access Denied (5)] при попытке обновить запись файла. Возможная причина - ASSORT.",
         "Ошибка обновления записи", {B::Ok}, B::Ok, Icon::Info},
        {15, "ASSORT", err(89, "Record Changed By Another Station"), "Запись была изменена на другой станции.",
         "Ошибка обновления записи", {B::Ok}, B::Ok, Icon::Info},
        {15, "ASSORT", {}, "Запись была изменена на другой станции.", "Ошибка обновления записи", {B::Ok}, B::Ok,
         Icon::Info},
        // Code 90 shows what the file system said, with its own code.
        {30, "DATA2008\\VINAP.DAT", err(90, "File System Error", 28, "No space left on device"),
         "Невозможно открыть файл DATA2008\\VINAP.DAT. Ошибка - [No space left on device (28)].",
         "Ошибка доступа к файлу", {B::Ok}, B::Ok, Icon::Info},
        {17, "KASSA", err(33, "Record Not Available"),
         "Ошибка - [Record Not Available (33)] при попытке удалить запись файла KASSA.", "Ошибка при удалении записи",
         {B::Ok}, B::Ok, Icon::Info},
        {29, "вперед"_cp, {}, "Достигнут конец просматриваемого файла. Переход к началу файла?", "Конец файла",
         {B::Yes, B::No}, B::Yes, Icon::Exclamation},
        {29, "НАЗАД"_cp, {}, "Достигнуто начало просматриваемого файла. Переход к концу файла?", "Начало файла",
         {B::Yes, B::No}, B::Yes, Icon::Exclamation},
        {32, "", {}, "Вы уверены в том, что хотите удалить эту запись?", "Удаление записи", {B::Yes, B::No}, B::No,
         Icon::Exclamation},
        {33, "", {}, "Сохранить изменения в этой записи?", "Запись изменена", {B::Yes, B::No, B::Cancel}, B::No,
         Icon::Exclamation},
        {25, "", err(40, "Creates Duplicate Key"), "Ошибка автонумерации ключевого поля записи - [Creates Duplicate Key (40)].",
         "Ошибка автонумерации", {B::Retry, B::Cancel}, B::Cancel, Icon::Info},
        {101, "D:\\ZV\\DATA2008"_cp, err(90, "File System Error", 13, "Permission denied"),
         "Ошибка - [Permission denied (13)] при создании директории [D:\\ZV\\DATA2008].",
         "Ошибка создания директории", {B::Ok}, B::Ok, Icon::Info},
    };
    for (const Case& c : cases) {
        // The third argument is left empty, and the saved error is passed explicitly.
        const Message m = standardMessage(c.code, c.arg, {}, c.error);
        EXPECT_EQ(m.text, c.text) << c.code;
        EXPECT_EQ(m.caption, c.caption) << c.code;
        EXPECT_EQ(m.buttons, c.buttons) << c.code;
        EXPECT_EQ(m.defaultButton, c.defaultButton) << c.code;
        EXPECT_EQ(m.icon, c.icon) << c.code;
    }
}

TEST(StandardMessages, StoppingMessagesCarryTheirExitTexts)
{
    // Each stopping code and the exit text it must carry, compared exactly as written.
    const std::pair<int, std::string> stops[] = {
        {1, "Недопустимая структура файла!"},   {3, "Ошибка при переиндексации ключа!"},
        {4, "Ошибка создания файла!"},          {5, "Ошибка  открытия файла!"},
        {30, "Ошибка диска"},
    };
    for (const auto& [code, exitText] : stops) {
        const Message m = standardMessage(code, "X");
        EXPECT_TRUE(m.stops) << code;
        EXPECT_EQ(m.exitText, exitText) << code;
    }
    // Across every known code, stops is set only for the five listed ones.
    for (int code : standardMessageCodes()) {
        const bool listed = code == 1 || code == 3 || code == 4 || code == 5 || code == 30;
        EXPECT_EQ(standardMessage(code, "X").stops, listed) << code;
    }
}

TEST_F(StoreTest, MessageShowsTheSavedErrorOnceAndAStopThrowsAfterTheSinkAnswers)
{
    // The saved error fills the first message's brackets and is then cleared. The second message
    // therefore shows the empty "[ (0)]".
    store->saveError(platform::isam::AccessDenied);
    store->message(17, "NDS");
    EXPECT_TRUE(store->savedError().empty());
    store->message(17, "NDS");
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_NE(sink.shown()[0].text.find("[Access"), std::string::npos);
    EXPECT_NE(sink.shown()[1].text.find("[ (0)]"), std::string::npos);

    // Code 30 stops: the sink has already shown it when StopProgram carries its code and exit text
    // out.
    try {
        store->message(30, "NDS");
        FAIL() << "message 30 must stop";
    } catch (const StopProgram& stop) {
        EXPECT_EQ(stop.messageCode(), 30);
        EXPECT_EQ(stop.exitText(), "Ошибка диска");
    }
    EXPECT_EQ(sink.shown().size(), 3u); // shown first, then the stop
}

} // namespace zolvar::store::test
