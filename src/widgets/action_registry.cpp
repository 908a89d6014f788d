/*
 * Keeps actions by id and connects each implemented one exactly once to its command. The command
 * runs through the runner current at trigger time, or directly when no runner is set.
 */
#include "widgets/action_registry.h"

#include <QAction>

namespace zolvar::widgets {

void ActionRegistry::declare(const QString& id, QAction* action, bool enabled)
{
    action->setEnabled(enabled);
    m_actions[id] = action;
}

QAction* ActionRegistry::action(const QString& id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool ActionRegistry::implement(const QString& id, std::function<void()> run)
{
    QAction* a = action(id);
    if (!a || implemented(id))
        return false;
    // The flag is set before connecting, so a second implement of the same id returns false and
    // adds no second connection.
    m_implemented[id] = true;
    QObject::connect(a, &QAction::triggered, a, [this, run = std::move(run)] {
        // m_runner is read when the action fires, so a runner set after implement still applies.
        if (m_runner)
            m_runner(run);
        else
            run();
    });
    a->setEnabled(true);
    return true;
}

} // namespace zolvar::widgets
