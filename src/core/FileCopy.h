#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ProgressDisplay;

// Copies one file, showing its progress on a display the operator can stop it from (see ProgressDisplay). The target is
// written in place: callers hand a temporary name and rename it themselves, so that a copy stopped halfway never stands
// where a good file stood. A stopped or failed copy removes what it wrote.
namespace FileCopy {

enum class Result { Done, Failed, Cancelled };

struct Outcome
{
    Result result = Result::Failed;
    QString error; // why it failed, for the message box
    bool diskFull = false; // it failed because the target's disk (or the user's quota there) is full
    bool ok() const { return result == Result::Done; }
};

// The target must not exist.
Outcome copyFile(
    const QString &source, const QString &target, const QString &title, ProgressDisplay *progress = nullptr);
// The same from a descriptor the caller keeps open (read from its start; not closed here), for a file whose locks
// another descriptor's closing would end. sourceName names it on the display.
Outcome copyFile(int sourceHandle, const QString &sourceName, const QString &target, const QString &title,
    ProgressDisplay *progress = nullptr);

// Called after every block with the bytes done and the total; returning false stops the copy as the operator would.
// Tests use it to stop a copy halfway; nullptr removes it.
using ProgressHook = std::function<bool(qint64 done, qint64 total)>;
void setProgressHook(ProgressHook hook);

// Moves source over target in one step (the old target stays whole until the move). False with the reason, in the
// operator's words, when it could not; *inUse tells a target that another program holds open (the only case in
// which the file is "in use"), as opposed to a folder in its place, a missing permission, a full disk.
bool replaceFile(const QString &source, const QString &target, QString *error = nullptr, bool *inUse = nullptr);

// Moves source to target, a name that must not be taken: fails (with the reason) rather than replace a file that
// came under that name meanwhile. For a new file that must stand under its name only once it is whole.
bool moveToNewName(const QString &source, const QString &target, QString *error = nullptr);

// A name beside target that no file has yet, for writing a new version before it replaces target. The name
// carries the workstation and the run of the program that writes it.
QString tempNameBeside(const QString &target);

// Removes the temporaries of target that a stopped backup, restore or compaction of this workstation left
// (with their journals). Those another workstation may still be writing stay. Returns what it removed.
QStringList removeLeftoverTemporaries(const QString &target);
// True while a temporary that this workstation wrote (by any of its processes) lies beside target.
bool ownTemporariesBeside(const QString &target);

// The workstation's mark in a temporary's name: only characters every file system takes, and a different mark
// for every different host name (letters and digits stand for themselves, every other character is spelt out).
QString tagOfHost(const QString &host);
// Tests: the host name this workstation goes by; empty restores the machine's own.
void setHostNameForTests(const QString &host);

} // namespace FileCopy
