/*
 * Gives console code a QGuiApplication while a GuiSession lives, making an offscreen one only when
 * none is running.
 */
#include "preview/gui_session.h"

#include <QGuiApplication>

#include <cstdlib>

namespace zolvar::preview {

namespace {
// Kept at namespace scope because QGuiApplication holds on to argc and argv for its whole life.
int g_argc = 1;
char g_name[] = "zolvar";
char* g_argv[] = {g_name, nullptr};
} // namespace

GuiSession::GuiSession()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

GuiSession::~GuiSession() = default;

} // namespace zolvar::preview
