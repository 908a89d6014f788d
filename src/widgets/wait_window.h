#pragma once

// The wait window of long key rebuilds ("Ждите...", "Идет переиндексация файла" and the file
// name) and the wait cursor of locked files, as real windows.

#include "store/wait_notice.h"

#include <memory>

class QDialog;

namespace zolvar::widgets {

/**
 * The store's WaitNotice on the screen. begin() returns only once the window has drawn its
 * text: the work that follows blocks the event loop, so anything not drawn by then (the
 * window's own labels, and the place where a question was just answered) would stay blank or
 * stale until the work ends.
 */
class WaitWindow : public store::WaitNotice {
public:
    WaitWindow();
    ~WaitWindow() override;
    void begin(const std::string& title, const std::string& text, const std::string& name, int widthDu) override;
    void end() override;
    void waitCursor(bool on) override;
    /** The window while it is shown (tests); null otherwise. */
    QDialog* window() const { return m_window.get(); }

private:
    std::unique_ptr<QDialog> m_window;
};

} // namespace zolvar::widgets
