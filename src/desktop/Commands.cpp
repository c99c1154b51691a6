#include "Commands.h"

#include <QHash>
#include <QLayout>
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
QPointer<QMdiArea> g_area;
} // namespace

void set(const QString &name, Handler handler) { registry().insert(name, std::move(handler)); }
bool has(const QString &name) { return registry().contains(name); }

bool run(const QString &name)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || !*it)
        return false;
    return (*it)();
}

void clear() { registry().clear(); }
void setMdiArea(QMdiArea *area)
{
    g_area = area;
    // Each child keeps its own state: a window opened over a maximised one shows at its normal size, and the
    // maximised one stays maximised behind it.
    if (area)
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}
QMdiArea *mdiArea() { return g_area; }

namespace {

// A frame that remembers the normal size of its window, so that restoring and cascading give that size back
// rather than what the window's layout (if any) would squeeze it to.
class ChildFrame : public QMdiSubWindow
{
public:
    void setNormalInnerSize(const QSize &inner) { m_inner = inner; }
    QSize sizeHint() const override
    {
        if (!m_inner.isValid())
            return QMdiSubWindow::sizeHint();
        const QMargins m = contentsMargins(); // border and title bar
        QSize s = m_inner + QSize(m.left() + m.right(), m.top() + m.bottom());
        if (QMdiArea *area = mdiArea(); area && area->viewport()->width() > 0 && area->viewport()->height() > 0)
            s = s.boundedTo(area->viewport()->size());
        return s.expandedTo(minimumSizeHint());
    }

private:
    QSize m_inner;
};

constexpr Qt::WindowFlags kTitleBarHints = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
    | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

QSize normalInnerSize(const QWidget *w, const QMdiArea *area)
{
    if (w->testAttribute(Qt::WA_Resized))
        return w->size();
    const QSize hint = w->sizeHint();
    if (hint.isValid())
        return hint.expandedTo(w->minimumSizeHint());
    const QSize room = area->viewport()->size();
    return room.isValid() && room.width() > 100 ? room * 3 / 4 : QSize(640, 400);
}

QMdiSubWindow *addFrame(QWidget *w)
{
    const Qt::WindowFlags own = w->windowFlags();
    const bool ownButtons = (own & Qt::WindowType_Mask) == Qt::Window && (own & kTitleBarHints);
    const bool fixed = w->minimumSize() == w->maximumSize();
    const QSize inner = normalInnerSize(w, g_area);

    auto *sub = new ChildFrame;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(w);
    sub->setNormalInnerSize(inner);
    g_area->addSubWindow(sub);
    if (ownButtons)
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | (own & kTitleBarHints));
    // The frame knows its border and title bar only once shown; the normal size is given then.
    sub->show();
    sub->resize(sub->sizeHint());
    if (fixed)
        sub->setFixedSize(sub->size());
    // A window that deletes itself without going through its frame must not leave the empty frame behind.
    QObject::connect(
        w, &QObject::destroyed, g_area,
        [frame = QPointer<QMdiSubWindow>(sub)] {
            if (frame && !frame->widget())
                frame->close();
        },
        Qt::QueuedConnection);
    return sub;
}

} // namespace

QMdiSubWindow *frameOf(const QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub->widget() == w ? sub : nullptr;
    return nullptr;
}

bool closeChild(QWidget *w)
{
    if (!w)
        return true;
    if (QMdiSubWindow *sub = frameOf(w))
        return sub->close();
    return w->close();
}

void showChild(QWidget *w, bool maximized)
{
    if (!w)
        return;
    if (g_area) {
        QMdiSubWindow *sub = frameOf(w);
        if (!sub)
            sub = addFrame(w);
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
    if (!area || child->property(kHooked).toBool())
        return;
    child->setProperty(kHooked, true);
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
