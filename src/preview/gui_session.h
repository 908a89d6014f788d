#pragma once

// Drawing text needs a GUI application object (fonts come from the platform plugin). The
// window program has one; a console program (zolvar-admin) makes one for as long as it draws.

#include <memory>

class QGuiApplication;

namespace zolvar::preview {

/**
 * While alive, a QGuiApplication exists: the one already running, or one made here on the
 * "offscreen" platform (QT_QPA_PLATFORM is set to it when unset), destroyed with this object.
 */
class GuiSession {
public:
    GuiSession();
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

private:
    std::unique_ptr<QGuiApplication> m_app;
};

} // namespace zolvar::preview
