/*
 * Sends each question, file dialog, beep and clock reading to one handler, chosen anew at every
 * call: the one given to setHandler(), else the one given to setProgramHandler(), else a built-in
 * one that answers unattended. The free functions pack their arguments into a request and pass it
 * on through current(). The two installed pointers are not owned here, so a handler must stay
 * alive until it is replaced or taken out with nullptr.
 */
#include "Seams.h"

namespace Seams {

namespace {

// Nobody to ask: what a person pressing Enter at each question would do, on the computer's clock.
class Unattended : public Handler
{
public:
    int message(const MessageRequest &request) override { return DefaultAnswer(request); }
    bool input(const InputRequest &, QString *) override { return false; }
    QString file(const FileRequest &) override { return QString(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    void beep() override { }
};

Handler *g_handler = nullptr;
Handler *g_program = nullptr;

Handler &current()
{
    static Unattended unattended;
    if (g_handler)
        return *g_handler;
    return g_program ? *g_program : unattended;
}

QString fileRequest(FileDialogKind kind, const QString &caption, const QString &dir, const QString &filter,
    QString *selectedFilter = nullptr)
{
    return current().file(FileRequest { kind, caption, dir, filter, selectedFilter });
}

} // namespace

void setProgramHandler(Handler *handler)
{
    g_program = handler;
}

void setHandler(Handler *handler)
{
    g_handler = handler;
}

Handler *handler()
{
    return g_handler;
}

int DefaultAnswer(const MessageRequest &request)
{
    static const QList<QList<int>> byButtons { { Ok }, { Ok, Cancel }, { Abort, Retry, Ignore }, { Yes, No, Cancel },
        { Yes, No }, { Retry, Cancel } };
    // An unknown button set counts as OK alone, and a default button out of range moves to the
    // nearest one: YesNo with defaultButton 3 is held to 2, index 1, and answers No.
    const QList<int> &set = byButtons.value(request.buttons, byButtons.first());
    return set.value(qBound(1, request.defaultButton, int(set.size())) - 1);
}

int MsgBox(const QString &prompt, int buttons, int icon, const QString &title, int defaultButton)
{
    return current().message(MessageRequest { prompt, buttons, icon, title, defaultButton });
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *ok, bool password)
{
    QString text;
    const bool accepted = current().input(InputRequest { prompt, title, defaultText, password }, &text);
    if (ok)
        *ok = accepted;
    // Text that a handler filled in before cancelling is dropped here.
    return accepted ? text : QString();
}

QString GetOpenFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return fileRequest(FileDialogKind::Open, caption, directory, filter);
}

QString GetSaveFileName(const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter)
{
    return fileRequest(FileDialogKind::Save, caption, directory, filter, selectedFilter);
}

QString GetFolder(const QString &caption, const QString &directory)
{
    return fileRequest(FileDialogKind::Folder, caption, directory, QString());
}

QDate today()
{
    // Uses the same clock as now(), so a handler that sets the time sets the day too.
    return now().date();
}

QDateTime now()
{
    return current().now();
}

void beep()
{
    current().beep();
}

} // namespace Seams
