#pragma once

// The commands of a main window by id, in the style of an action manager: the window declares
// each command of its menu (text, tips, place) once; a subsystem makes the commands it owns
// work by implementing them, so the window does not grow with every subsystem. A declared
// command nobody implements stays present and disabled.

#include <QString>

#include <functional>
#include <map>

class QAction;

namespace zolvar::widgets {

/** Commands by id. The registry does not own the actions (their window does). */
class ActionRegistry {
public:
    /** Runs an implemented command: the window wraps each one (e.g. to catch a stopping message
     *  and show its own state again afterwards). The default just calls it. */
    using Runner = std::function<void(const std::function<void()>& command)>;

    void setRunner(Runner runner) { m_runner = std::move(runner); }

    /** Declares a command; its action starts disabled unless `enabled`. */
    void declare(const QString& id, QAction* action, bool enabled);
    /** The command's action, or null when no such command is declared. */
    QAction* action(const QString& id) const;
    /** Makes a declared command work: triggering it runs `run` through the runner; the command
     *  becomes enabled. False (and nothing done) when no command of that id is declared or it
     *  is implemented already. */
    bool implement(const QString& id, std::function<void()> run);
    bool implemented(const QString& id) const { return m_implemented.count(id) != 0; }

private:
    std::map<QString, QAction*> m_actions;
    std::map<QString, bool> m_implemented;
    Runner m_runner;
};

} // namespace zolvar::widgets
