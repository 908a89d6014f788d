#pragma once

// The wait window of long key rebuilds ("Ждите..." with the file name) and the wait cursor of
// the open retries. The windows show a real window and cursor; zolvar-admin prints a line;
// tests record. Texts are UTF-8.

#include <ostream>
#include <string>
#include <vector>

namespace zolvar::store {

class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    /** Show the wait window: a title, a text line, the file name under it, and the window's
     *  width in dialog units. */
    virtual void begin(const std::string& title, const std::string& text, const std::string& name,
                       int widthDu) = 0;
    /** Close the wait window. */
    virtual void end() = 0;
    /** The wait cursor on or off (open retries on a locked file). */
    virtual void waitCursor(bool /*on*/) {}
};

/** Shows nothing: for code that must not talk to anyone. */
class SilentWaitNotice : public WaitNotice {
public:
    void begin(const std::string&, const std::string&, const std::string&, int) override {}
    void end() override {}
};

/** Prints "title text name" as one line (zolvar-admin). */
class ConsoleWaitNotice : public WaitNotice {
public:
    explicit ConsoleWaitNotice(std::ostream& out) : m_out(out) {}
    void begin(const std::string& title, const std::string& text, const std::string& name, int) override
    {
        m_out << title << " " << text << " " << name << std::endl;
    }
    void end() override {}

private:
    std::ostream& m_out;
};

/** Records each wait window shown (tests). */
class RecordingWaitNotice : public WaitNotice {
public:
    struct Shown {
        std::string title;
        std::string text;
        std::string name;
        int widthDu;
    };
    void begin(const std::string& title, const std::string& text, const std::string& name, int widthDu) override
    {
        m_shown.push_back({title, text, name, widthDu});
        ++m_open;
    }
    void end() override { --m_open; }
    void waitCursor(bool on) override { m_cursorOn += on ? 1 : 0; }
    const std::vector<Shown>& shown() const { return m_shown; }
    int openWindows() const { return m_open; }
    int cursorTimes() const { return m_cursorOn; }

private:
    std::vector<Shown> m_shown;
    int m_open = 0;
    int m_cursorOn = 0;
};

} // namespace zolvar::store
