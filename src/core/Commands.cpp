/*
 * Keeps handlers by name and shows widgets as windows. run passes back the handler's own result,
 * so false can also mean an unknown name. showChild uses the area given to setMdiArea, and the
 * activation hooks need the subwindow it creates, so they come after it.
 */
#include "Commands.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace Commands {

namespace {
QHash<QString, Handler> &registry()
{
    static QHash<QString, Handler> r;
    return r;
}
// Turns null when the area is destroyed; showChild then opens top-level windows.
QPointer<QMdiArea> g_area;
} // namespace

void set(const QString &name, Handler handler) { registry().insert(name, std::move(handler)); }
bool has(const QString &name) { return registry().contains(name); }

bool run(const QString &name)
{
    const auto it = registry().constFind(name);
    // An empty handler is refused too, although has() reports its name.
    if (it == registry().constEnd() || !*it)
        return false;
    return (*it)();
}

void clear() { registry().clear(); }
void setMdiArea(QMdiArea *area) { g_area = area; }
QMdiArea *mdiArea() { return g_area; }

void showChild(QWidget *w, bool maximized)
{
    if (!w)
        return;
    if (g_area) {
        QMdiSubWindow *sub = nullptr;
        for (QMdiSubWindow *s : g_area->subWindowList())
            if (s->widget() == w)
                sub = s;
        if (!sub) {
            sub = g_area->addSubWindow(w);
            // Closing the subwindow also deletes w, its child.
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (maximized)
            sub->showMaximized();
        else
            sub->show();
        g_area->setActiveSubWindow(sub);
        w->setFocus();
        return;
    }
    if (maximized)
        w->showMaximized();
    else
        w->show();
    w->activateWindow();
}

void onSubWindowChanged(QWidget *child, std::function<void(QMdiSubWindow *active)> onChange)
{
    static const char *const kHooked = "commandsSubWindowHooked";
    auto *sub = child ? qobject_cast<QMdiSubWindow *>(child->parentWidget()) : nullptr;
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    // One hook per child: a second call, even through onSubWindowActivated with another callback,
    // is dropped.
    if (!area || child->property(kHooked).toBool())
        return;
    child->setProperty(kHooked, true);
    // With child as context, the connection ends when child is destroyed.
    QObject::connect(area, &QMdiArea::subWindowActivated, child, std::move(onChange));
}

void onSubWindowActivated(QWidget *child, std::function<void()> onActivated)
{
    auto *sub = child ? qobject_cast<QMdiSubWindow *>(child->parentWidget()) : nullptr;
    onSubWindowChanged(child, [sub, onActivated = std::move(onActivated)](QMdiSubWindow *active) {
        if (active && active == sub)
            onActivated();
    });
}

} // namespace Commands
