#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Every message box, input box, file dialog, beep and reading of today's date goes through here, so that tests
// answer them from a script instead of waiting on a person or on the calendar.
namespace Seams {

// Values as the windows test them.
enum Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum Buttons : int { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icon : int { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

struct MessageRequest
{
    QString prompt;
    int buttons = OkOnly;
    int icon = NoIcon;
    QString title;
    int defaultButton = 1; // 1 = first button, 2 = second, 3 = third
};

struct InputRequest
{
    QString prompt;
    QString title;
    QString defaultText;
    bool password = false;
};

enum class FileDialogKind { Open, Save, Folder };

struct FileRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString directory;
    QString filter;
    // Save dialogs: the file type the operator chose among the filter's, where the caller asks for it.
    QString *selectedFilter = nullptr;
};

// The running program shows real dialogs (the desktop installs them); a test installs its own handler.
class Handler
{
public:
    virtual ~Handler() = default;
    virtual int message(const MessageRequest &request) = 0;
    // Returns false when the operator cancelled.
    virtual bool input(const InputRequest &request, QString *text) = 0;
    // Returns the empty text when the operator cancelled.
    virtual QString file(const FileRequest &request) = 0;
    virtual QDateTime now() = 0;
    virtual void beep() = 0;
};

// The program's own dialogs, installed once when the program starts. Without them a message is answered with its
// default button, an input or a file dialog counts as cancelled, a beep is silent and the time is the computer's.
void setProgramHandler(Handler *handler);
// A test's answers in place of the program's dialogs; nullptr gives the program's back.
void setHandler(Handler *handler);
Handler *handler();

// The answer of a message box whose default button is taken (Enter, or nobody there to choose).
int DefaultAnswer(const MessageRequest &request);

int MsgBox(const QString &prompt, int buttons = OkOnly, int icon = NoIcon, const QString &title = QString(),
           int defaultButton = 1);
// Returns the empty text when cancelled, like the original input box; ok tells the two apart.
QString InputBox(const QString &prompt, const QString &title = QString(), const QString &defaultText = QString(),
                 bool *ok = nullptr, bool password = false);
QString GetOpenFileName(const QString &caption, const QString &directory, const QString &filter);
QString GetSaveFileName(const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter = nullptr);
QString GetFolder(const QString &caption, const QString &directory);
QDate today();
QDateTime now();
void beep();

} // namespace Seams
