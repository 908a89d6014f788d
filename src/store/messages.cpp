/*
 * Builds the numbered catalogue messages. A static table maps each code to its caption, buttons,
 * default button, icon and, for stopping messages, an exit text. A switch supplies the body,
 * filling in the first argument and the formatted saved error. standardMessage joins the two,
 * converting the Windows-1251 argument to UTF-8, chooses code 29's text by direction, and turns an
 * unknown code into a generic error box. The console sink prints each message and answers with its
 * default button; the recording sink stores messages and replays scripted answers.
 */
#include "store/messages.h"

#include "platform/codepage.h"
#include "runtime/fixed_string.h"

#include <algorithm>
#include <map>

namespace zolvar::store {

namespace cp = platform::cp1251;

namespace {

// Removes the trailing blanks of a fixed-width field first, then converts from Windows-1251. A
// padded value of "ABC  " therefore becomes "ABC" in UTF-8 before it is put into the text.
std::string argText(std::string_view cp1251)
{
    return cp::toUtf8(runtime::clip(cp1251));
}

// Holds the fixed part of a message. The text is built separately because it depends on the
// arguments and on the saved error.
struct Shape {
    const char* caption;
    std::vector<Button> buttons;
    Button defaultButton;
    Icon icon;
    const char* exitText; ///< non-null for the stopping messages
};

// The table is built once, on the first call, as a function-local static. A std::map iterates in
// ascending key order, and standardMessageCodes relies on that to list the codes in order.
const std::map<int, Shape>& shapes()
{
    using B = Button;
    // Each code here needs a matching case in messageText, because the switch's default case gives
    // an empty text.
    static const std::map<int, Shape> s = {
        {1, {"Недопустимая структура файла", {B::Ok}, B::Ok, Icon::Info, "Недопустимая структура файла!"}},
        {3, {"Ошибка при переиндексации ключа", {B::Ok}, B::Ok, Icon::Info, "Ошибка при переиндексации ключа!"}},
        {4, {"Ошибка создания файла", {B::Ok}, B::Ok, Icon::Info, "Ошибка создания файла!"}},
        {5, {"Ошибка открытия файла", {B::Ok}, B::Ok, Icon::Info, "Ошибка  открытия файла!"}},
        {14, {"Ошибка добавления записи", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {15, {"Ошибка обновления записи", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {16, {"Ошибка обновления записи", {B::Yes, B::No, B::Cancel}, B::Cancel, Icon::Info, nullptr}},
        {17, {"Ошибка при удалении записи", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {18, {"Ошибка удаления записи", {B::Yes, B::No, B::Cancel}, B::Cancel, Icon::Info, nullptr}},
        {19, {"Недопустимый запрос", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {21, {"Недопустимый запрос", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {24, {"Дубликат в ключе", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {25, {"Ошибка автонумерации", {B::Retry, B::Cancel}, B::Cancel, Icon::Info, nullptr}},
        {26, {"Ошибка загрузки файла", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {27, {"Загрузка файла", {B::Ok, B::Cancel}, B::Cancel, Icon::Exclamation, nullptr}},
        {28, {"Ошибка загрузки файла", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {29, {"Конец файла", {B::Yes, B::No}, B::Yes, Icon::Exclamation, nullptr}},
        {30, {"Ошибка доступа к файлу", {B::Ok}, B::Ok, Icon::Info, "Ошибка диска"}},
        {32, {"Удаление записи", {B::Yes, B::No}, B::No, Icon::Exclamation, nullptr}},
        {33, {"Запись изменена", {B::Yes, B::No, B::Cancel}, B::No, Icon::Exclamation, nullptr}},
        {35, {"Ошибка считывания записи", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {36, {"Ошибка открытия представления", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {38, {"Ошибка обновления записи", {B::Ok}, B::Ok, Icon::Info, nullptr}},
        {101, {"Ошибка создания директории", {B::Ok}, B::Ok, Icon::Info, nullptr}},
    };
    return s;
}

// a is the converted first argument and e is the formatted saved error. savedCode is the raw
// driver code, which only case 15 inspects.
std::string messageText(int code, const std::string& a, const std::string& e, int savedCode)
{
    switch (code) {
    case 1: return "Файл " + a + " не соответствует описанию. Нажмите OK для завершения программы.";
    case 3: return "Ошибка - [" + e + "] при переиндексации ключа " + a + ". Нажмите OK для завершения программы.";
    case 4: return "Ошибка - [" + e + "] при создании " + a + ". Нажмите OK для завершения программы.";
    case 5:
        return "Ошибка - [" + e + "] при открытии созданного файла [" + a +
               "]. Нажмите OK для завершения программы.";
    case 14: return "Ошибка при попытке добавления записи. Ошибка - [" + e + "].";
    case 15:
        // A change from another station is not a fault of this one: it gets its own plain text.
        if (savedCode == 0 || savedCode == 89)
            return "Запись была изменена на другой станции.";
        return "Ошибка - [" + e + "] при попытке обновить запись файла. Возможная причина - " + a + ".";
    case 16: return "Ошибка при попытке изменения записи. Повторить запись?";
    case 17: return "Ошибка - [" + e + "] при попытке удалить запись файла " + a + ".";
    case 18: return "Ошибка при удалении записи. Повторить удаление?";
    case 19: return "На данный момент добавление записей в файл запрещено! Нажмите OK для возврата.";
    case 21: return "На данный момент удаление записей файла запрещено! Нажмите OK для возврата.";
    case 24: return "При обновлении файла возник недопустимый дубликат в ключе [" + a + "].";
    case 25: return "Ошибка автонумерации ключевого поля записи - [" + e + "].";
    case 26: return "Ошибка при загрузке файла " + a + ". Ошибка - [" + e + "].";
    case 27: return "Вы уверены в том, что хотите прекратить загрузку файла " + a + "?";
    case 28: return "Файл " + a + " совершенно пустой. Длина файла - 0.";
    case 29: return ""; // chosen by direction in standardMessage
    case 30: return "Невозможно открыть файл " + a + ". Ошибка - [" + e + "].";
    case 32: return "Вы уверены в том, что хотите удалить эту запись?";
    case 33: return "Сохранить изменения в этой записи?";
    case 35: return "Ошибка - [" + e + "] при считывании записи файла " + a + ".";
    case 36:
        return "Ошибка - [" + e + "] при открытии представления (VIEW). Фильтр и ограничения диапазона игнорируются.";
    case 38:
        return "Запись была изменена на другой станции. Вы можете их увидеть. Используйте ту же кнопку или Ctrl+ для "
               "обновления измененных данных.";
    case 101: return "Ошибка - [" + e + "] при создании директории [" + a + "].";
    default: return {};
    }
}

} // namespace

// Code 90 takes both its text and its number from the file system fields. Every other code shows
// the driver text with err.code, so a file system code of 5 under code 90 reads "<fs text> (5)".
std::string formatError(const SavedError& err)
{
    if (err.code == 90)
        return cp::toUtf8(runtime::clip(err.fsText)) + " (" + std::to_string(err.fsCode) + ")";
    return cp::toUtf8(runtime::clip(err.runtimeText)) + " (" + std::to_string(err.code) + ")";
}

Message standardMessage(int code, std::string_view arg1, std::string_view /*arg2*/, const SavedError& err)
{
    Message m;
    m.code = code;
    const auto it = shapes().find(code);
    // An unknown code still produces a visible box. Its caption and buttons are fixed, and the
    // Message defaults leave the default button at Ok, the icon at Info and stops at false. For
    // example, code 99 with "X  " gives the text "Сообщение 99: X".
    if (it == shapes().end()) {
        m.caption = "Ошибка";
        m.text = "Сообщение " + std::to_string(code) + ": " + argText(arg1);
        m.buttons = {Button::Ok};
        return m;
    }
    const Shape& s = it->second;
    m.caption = s.caption;
    m.buttons = s.buttons;
    m.defaultButton = s.defaultButton;
    m.icon = s.icon;
    // Only table entries with an exit text (codes 1, 3, 4, 5 and 30) set stops. All other messages
    // leave it false and keep an empty exitText.
    if (s.exitText) {
        m.stops = true;
        m.exitText = s.exitText;
    }
    // The raw err.code is passed along with the formatted error so that case 15 can pick its text
    // from the code itself.
    m.text = messageText(code, argText(arg1), formatError(err), err.code);
    // The direction argument is clipped and uppercased in Windows-1251. It is compared with the
    // fixed word, which is also converted to the code page, so the match ignores case. Any other
    // value, including an empty one, gives the beginning-of-file text and caption.
    if (code == 29) {
        if (cp::upper(runtime::clip(arg1)) == cp::fromUtf8("ВПЕРЕД")) {
            m.text = "Достигнут конец просматриваемого файла. Переход к началу файла?";
        } else {
            m.text = "Достигнуто начало просматриваемого файла. Переход к концу файла?";
            m.caption = "Начало файла";
        }
    }
    return m;
}

const std::vector<int>& standardMessageCodes()
{
    // Initialised once from the map keys. Because the map is ordered, the vector comes out
    // ascending without a sort.
    static const std::vector<int> codes = [] {
        std::vector<int> c;
        for (const auto& [code, shape] : shapes())
            c.push_back(code);
        return c;
    }();
    return codes;
}

// Never waits for input: it prints the message and returns its default button. Each '|' becomes a
// line break, and std::endl flushes so each message appears at once.
Button ConsoleMessageSink::show(const Message& message)
{
    std::string text = message.text;
    std::replace(text.begin(), text.end(), '|', '\n');
    m_out << message.caption << ": " << text << std::endl;
    return message.defaultButton;
}

// The message is recorded before answering. Scripted answers are used in order, and once they run
// out every message gets its default button.
Button RecordingMessageSink::show(const Message& message)
{
    m_shown.push_back(message);
    if (m_next < m_answers.size())
        return m_answers[m_next++];
    return message.defaultButton;
}

// Codes are listed in the order the messages were shown, with repeats kept.
std::vector<int> RecordingMessageSink::codes() const
{
    std::vector<int> c;
    for (const auto& m : m_shown)
        c.push_back(m.code);
    return c;
}

} // namespace zolvar::store
