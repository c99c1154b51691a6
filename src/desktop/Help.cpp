#include "Help.h"

#include "HelpWindow.h"
#include "core/Paths.h"
#include "core/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace Help {

namespace {

QString g_file;
QPointer<HelpWindow> g_window;

// The windows with a context of their own, by class name: the desktop cannot see the classes of the libraries above
// it, and naming them here keeps every window's topic in one place.
struct WindowTopic
{
    const char *window;
    int context;
    const char *section;
};
const WindowTopic kWindowTopics[] = {
    { "fSetting", OptionsAndCharges, "options" },
    { "fViewMoney", OptionsAndCharges, "charges" },
};

const WindowTopic *topicOf(const QWidget *window)
{
    if (!window)
        return nullptr;
    for (const WindowTopic &t : kWindowTopics)
        if (window->inherits(t.window))
            return &t;
    return nullptr;
}

// F1 wherever the program has the keyboard. Shift+F1 and the like stay free for the windows.
class HelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key->isAutoRepeat())
            return true;
        QWidget *focus = static_cast<QWidget *>(watched);
        // In an open menu the key means the window behind it; the menu goes away as the help comes up.
        if (focus->window()->windowType() == Qt::Popup) {
            QWidget *behind = focus->window()->parentWidget();
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            focus = QApplication::activeWindow() ? QApplication::activeWindow() : behind;
            if (focus && focus->focusWidget())
                focus = focus->focusWidget();
        }
        if (focus)
            showTopicOf(topicWindow(focus));
        return true;
    }
};

QPointer<HelpKey> g_key;

// One help window at a time: a later opening reuses it and hands it to the window that asked.
HelpWindow *prepare(QWidget *owner)
{
    const QString collection = file();
    if (g_window && g_window->collectionFile() != collection)
        delete g_window;
    if (g_window) {
        g_window->setOwner(owner);
        return g_window;
    }
    auto *w = new HelpWindow(owner);
    if (!w->open(collection)) {
        delete w;
        Seams::MsgBox(missingMessage(collection), Seams::OkOnly, Seams::Exclamation);
        return nullptr;
    }
    g_window = w;
    return w;
}

HelpWindow *present(HelpWindow *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

HelpWindow *openContext(QWidget *owner, int context, const QString &section)
{
    HelpWindow *w = prepare(owner);
    if (!w)
        return nullptr;
    if (!w->showIdentifier(contextId(context), section)) {
        Seams::MsgBox(missingMessage(w->collectionFile()), Seams::OkOnly, Seams::Exclamation);
        return nullptr;
    }
    return present(w);
}

} // namespace

QString defaultFile()
{
    // The help is installed beside the program, like the program itself, whether or not that folder is writable.
    return joinPath(QCoreApplication::applicationDirPath(), QStringLiteral("Qarn.qhc"));
}

QString file()
{
    return g_file.isEmpty() ? defaultFile() : g_file;
}

void setFile(const QString &collection)
{
    g_file = collection;
}

QString contextId(int context)
{
    return QStringLiteral("context.%1").arg(context);
}

QString missingMessage(const QString &collection)
{
    return QStringLiteral("找不到帮助文件 %1，帮助无法打开。\n请将帮助文件 Qarn.qhc 和 Qarn.qch 放回程序所在的文件夹，"
                          "或与系统管理员联系。")
        .arg(QDir::toNativeSeparators(collection));
}

HelpWindow *showContents(QWidget *owner)
{
    HelpWindow *w = prepare(owner);
    if (!w)
        return nullptr;
    w->showContents();
    return present(w);
}

HelpWindow *showIndex(QWidget *owner)
{
    HelpWindow *w = prepare(owner);
    if (!w)
        return nullptr;
    present(w);
    w->showIndex();
    return w;
}

HelpWindow *showContext(QWidget *owner, int context)
{
    // Windows that share the topic of a context each land on their own part of it.
    const WindowTopic *t = topicOf(owner);
    return openContext(owner, context, t && t->context == context ? QString::fromLatin1(t->section) : QString());
}

HelpWindow *window()
{
    return g_window;
}

QWidget *topicWindow(QWidget *focus)
{
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(w))
            return frame->widget() ? frame->widget() : frame;
        if (!w->isWindow())
            continue;
        if (auto *main = qobject_cast<QMainWindow *>(w)) {
            if (auto *area = qobject_cast<QMdiArea *>(main->centralWidget())) {
                if (QMdiSubWindow *front = area->currentSubWindow())
                    return front->widget() ? front->widget() : front;
            }
        }
        return w;
    }
    return nullptr;
}

HelpWindow *showTopicOf(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *help = qobject_cast<HelpWindow *>(window->window())) {
        help->showContents();
        return help;
    }
    // A data window inside the main window lends the help to the main window, as the menu does.
    QWidget *owner = window->window();
    const WindowTopic *t = topicOf(window);
    if (!t)
        return showContents(owner);
    return openContext(owner, t->context, QString::fromLatin1(t->section));
}

void installHelpKey()
{
    if (g_key || !qApp)
        return;
    g_key = new HelpKey(qApp);
    qApp->installEventFilter(g_key);
}

} // namespace Help
