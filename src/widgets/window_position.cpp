#include "widgets/window_position.h"

#include "platform/codepage.h"

#include <QWidget>

namespace zolvar::widgets {

void restoreWindowPosition(QWidget& window, const platform::Profile& profile, std::string_view section,
                           bool resizable)
{
    const long x = profile.readInt(section, "XPosit", 0);
    const long y = profile.readInt(section, "YPosit", 0);
    if (x != 0 && y != 0)
        window.move(static_cast<int>(x), static_cast<int>(y));
    if (resizable) {
        const long w = profile.readInt(section, "Width", 0);
        const long h = profile.readInt(section, "Height", 0);
        // A size below the window's minimum (a hand-edited file) is raised to the minimum by
        // resize() itself; a negative one would not be a size at all.
        if (w > 0 && h > 0)
            window.resize(static_cast<int>(w), static_cast<int>(h));
    }
    if (platform::cp1251::upper(profile.read(section, "Maximize", "No")) == "YES")
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

bool saveWindowPosition(const QWidget& window, platform::Profile& profile, std::string_view section)
{
    const bool maximized = window.isMaximized();
    // A maximised window's own geometry is the screen; the normal one is what restores well.
    const QRect r = maximized ? window.normalGeometry() : QRect(window.pos(), window.size());
    platform::Profile::Batch batch(profile);
    profile.write(section, "Maximize", maximized ? "Yes" : "No");
    profile.writeInt(section, "XPosit", r.x());
    profile.writeInt(section, "YPosit", r.y());
    profile.writeInt(section, "Width", r.width());
    profile.writeInt(section, "Height", r.height());
    return batch.commit();
}

} // namespace zolvar::widgets
