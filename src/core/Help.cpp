#include "Help.h"

#include "HelpWindow.h"
#include "Paths.h"
#include "Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Help {

namespace {

QString g_file;
QPointer<HelpWindow> g_window;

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
    HelpWindow *w = prepare(owner);
    if (!w)
        return nullptr;
    if (!w->showIdentifier(contextId(context))) {
        Seams::MsgBox(missingMessage(w->collectionFile()), Seams::OkOnly, Seams::Exclamation);
        return nullptr;
    }
    return present(w);
}

HelpWindow *window()
{
    return g_window;
}

} // namespace Help
