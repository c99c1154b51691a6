/*
 * Reads the lock states and tells when they may have changed. read() asks the replacement reader
 * if one is set, otherwise the X11 indicators on the xcb platform; where these give nothing, the
 * states stay unset and the text functions return an empty string. The watcher passes on no state,
 * so its callback has to call read().
 */
#include "KeyLocks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#if defined(OSTRIVAN_HAVE_X11) && QT_CONFIG(xcb)
#define OSTRIVAN_READ_X11_LOCKS
#include <QtGui/qguiapplication_platform.h>

// Last: the X11 headers define names (None, Bool, KeyPress ...) that Qt's headers use otherwise.
#include <X11/XKBlib.h>
#undef KeyPress
#undef KeyRelease
#endif

namespace KeyLocks {

namespace {

Reader &customReader()
{
    static Reader r;
    return r;
}

#ifdef OSTRIVAN_READ_X11_LOCKS
std::optional<bool> namedIndicator(Display *display, const char *name)
{
    // True means look up only: a name the server does not know yields None, and the state is then
    // unknown rather than off.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}
#endif

State platformState()
{
#ifdef OSTRIVAN_READ_X11_LOCKS
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (Display *display = x11 ? x11->display() : nullptr)
            return { namedIndicator(display, "Caps Lock"), namedIndicator(display, "Num Lock") };
    }
#endif
    return {};
}

class LockKeyWatcher : public QObject
{
public:
    LockKeyWatcher(QObject *context, std::function<void()> onChange) : QObject(context), m_onChange(std::move(onChange))
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // One release can pass through this filter several times, for the window and then for
            // the focused widget, so onChange should tolerate repeated calls.
            if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
                m_onChange();
        }
        return false;
    }

private:
    std::function<void()> m_onChange;
};

} // namespace

void watchLockKeys(QObject *context, std::function<void()> onChange)
{
    // The watcher is a child of context and is deleted with it, which also removes the event
    // filter.
    new LockKeyWatcher(context, std::move(onChange));
}

void setReader(Reader reader)
{
    customReader() = std::move(reader);
}

State read()
{
    return customReader() ? customReader()() : platformState();
}

QString capsText(const State &state)
{
    return state.caps.value_or(false) ? QStringLiteral("CAPS") : QString();
}

QString numText(const State &state)
{
    return state.num.value_or(false) ? QStringLiteral("NUM") : QString();
}

} // namespace KeyLocks
