#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ProgressDisplay;

// Compaction, repair and the reopening of the data file that both need.
namespace Maintenance {

// The main window's command "压缩数据": writes a compacted, encrypted copy of the data file to a file the operator
// names and may put it in place of the data file; reopens the data file. True when it compacted, reopened and
// logged "压缩数据"; a failure is reported and not logged. The work shows on progress.
bool mnuCompar_Click(ProgressDisplay *progress = nullptr);

// Opens the data file at sDataPath again and puts rSysUser on operatorName (when not empty). A file that does not
// open is reported and the program is told to end: it never goes on without its data file. True when it opened.
bool ReopenDataFile(const QString &operatorName);

// What happens when the program must end. After a restore the program ends when the login dialog closes
// (now = false); a data file that did not open again ends it at once (now = true). The program's windows install
// the handler; without one nothing happens.
void setProgramEndHandler(std::function<void(bool now)> handler);
void requestProgramEnd(bool now);

// What the repair's check found.
struct CheckReport
{
    enum class Outcome {
        Sound,
        Busy, // another workstation has the file open: nothing was checked
        Unusable, // not a data file of ours (empty, another kind, another password): nothing was checked
        Damaged, // problems lists what is wrong
    };
    Outcome outcome = Outcome::Sound;
    QStringList problems; // Damaged: each problem; Unusable: why it did not open
    bool sound() const { return outcome == Outcome::Sound; }
};

// The walk of the repair: the file opened exclusively and read/write (which also completes a write broken off
// by a crash), the engine's integrity check, then every table, field, index and stored query read. onObject gets
// each name read, onProgress the tables done.
CheckReport CheckDataFile(const QString &path, const std::function<void(const QString &)> &onObject = {},
    const std::function<void(int done, int total)> &onProgress = {});

// Problems as a message shows them: how many there are, then at most 15 of them, one to a line.
QString ProblemSummary(const QStringList &problems);

// The login dialog's maintenance options are for an operator holding 系统设置, the right that guards the backup.
// By name and typed password; or, after the login dialog has checked the password, the operator rSysUser stands on.
bool OptionAllowed(const QString &name, const QString &typedPassword);
bool OptionAllowed();
// The name of the operator rSysUser stands on, or empty.
QString ChosenOperator();

} // namespace Maintenance
