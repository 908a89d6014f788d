#pragma once

// The standard messages: one numbered catalogue of error messages and questions used by the
// file access layer and by every list and form. The core only builds a Message; a MessageSink
// shows it (a message box in the windows, a line on standard error in zolvar-admin, a
// recording in tests) and answers with the button pressed.

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::store {

enum class Button { Ok, Cancel, Yes, No, Retry };
enum class Icon { Info, Exclamation };

/** One message box. Texts are UTF-8: a message exists only to be shown, and the edge it is
 *  shown at (a window, a terminal) speaks Unicode. "|" in a text starts a new line. */
struct Message {
    int code = 0;                 ///< catalogue code; 0 for a message outside the catalogue
    std::string text;
    std::string caption;
    std::vector<Button> buttons;
    Button defaultButton = Button::Ok;
    Icon icon = Icon::Info;
    bool stops = false;           ///< the program ends after the user presses OK
    std::string exitText;         ///< the text the program ends with when stops is set
};

/** Where messages are shown. show() blocks until the user answers and returns the button. */
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual Button show(const Message& message) = 0;
};

/**
 * Thrown by the layer right after a stopping message (codes 1, 3, 4, 5, 30) has been shown and
 * confirmed: nothing further may be written, so the stack unwinds to the program's top, which
 * ends the program (the window program quits with exitText, zolvar-admin prints it and exits
 * with code 3). Tests catch it to observe the stop.
 */
class StopProgram : public std::exception {
public:
    StopProgram(int code, std::string exitText) : m_code(code), m_exitText(std::move(exitText)) {}
    int messageCode() const { return m_code; }
    const std::string& exitText() const { return m_exitText; } ///< UTF-8
    const char* what() const noexcept override { return m_exitText.c_str(); }

private:
    int m_code;
    std::string m_exitText;
};

/** The error an operation left behind, shown inside a message as <err>. */
struct SavedError {
    int code = 0;            ///< driver error code
    std::string runtimeText; ///< the driver's English text for code
    int fsCode = 0;          ///< file system error code (for code 90)
    std::string fsText;      ///< file system error text (for code 90)

    bool empty() const { return code == 0; }
    void clear() { *this = SavedError{}; }
};

/** <err>: the runtime text, a blank and the code in parentheses; for code 90 (file system
 *  error) the file system text and its own code instead. */
std::string formatError(const SavedError& err);

/**
 * The standard message of a code with its arguments (Windows-1251, trailing blanks removed
 * here) and the saved error. An unknown code gives a plain error message naming the code, so
 * that a mistake in a caller is still visible rather than silent.
 */
Message standardMessage(int code, std::string_view arg1 = {}, std::string_view arg2 = {},
                        const SavedError& err = {});

/** The codes of the catalogue, in ascending order. */
const std::vector<int>& standardMessageCodes();

/** Prints each message to a stream as "caption: text" and answers with its default button:
 *  zolvar-admin runs unattended, so the safe answer is the one the box would preselect. */
class ConsoleMessageSink : public MessageSink {
public:
    explicit ConsoleMessageSink(std::ostream& out) : m_out(out) {}
    Button show(const Message& message) override;

private:
    std::ostream& m_out;
};

/** Records every message and answers from a script of buttons (then the default button). */
class RecordingMessageSink : public MessageSink {
public:
    Button show(const Message& message) override;
    void script(std::vector<Button> answers) { m_answers = std::move(answers); m_next = 0; }
    const std::vector<Message>& shown() const { return m_shown; }
    std::vector<int> codes() const;
    void clear() { m_shown.clear(); }

private:
    std::vector<Message> m_shown;
    std::vector<Button> m_answers;
    std::size_t m_next = 0;
};

} // namespace zolvar::store
