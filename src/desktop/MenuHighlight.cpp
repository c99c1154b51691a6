/*
 * Calls a function when the mouse pointer reaches a disabled menu item that is not a separator. An
 * event filter owned by the menu follows its mouse moves and reports an item once while the
 * pointer stays on it. Leaving or hiding the menu clears the remembered item, so it is reported
 * again next time.
 */
#include "MenuHighlight.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {

class HighlightWatcher : public QObject
{
public:
    HighlightWatcher(QMenu *menu, std::function<void(QAction *)> onHighlight)
        : QObject(menu), m_menu(menu), m_onHighlight(std::move(onHighlight))
    {
        menu->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_menu)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            // Between items actionAt gives null, which also resets the memory.
            pointerAt(m_menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            m_last = nullptr;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void pointerAt(QAction *action)
    {
        if (action == m_last)
            return;
        m_last = action;
        // The menu's own hovered() has covered an enabled item already.
        if (action && !action->isSeparator() && !action->isEnabled())
            m_onHighlight(action);
    }

    QMenu *m_menu;
    std::function<void(QAction *)> m_onHighlight;
    // Turns null if the action is deleted while remembered.
    QPointer<QAction> m_last;
};

} // namespace

void WatchMenuHighlight(QMenu *menu, std::function<void(QAction *)> onHighlight)
{
    if (menu)
        new HighlightWatcher(menu, std::move(onHighlight));
}
