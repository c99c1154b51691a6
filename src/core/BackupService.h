#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ProgressDisplay;

namespace engine {
class EngineError;
class ExclusiveUse;
}

// Backup and restore of the data file. A backup is the engine's consistent export of the data file, checked
// before it replaces the previous one; a restore checks the backup first and replaces the data file in one step,
// after keeping the current file as a dated safety copy. Every question and message goes through the seams; the
// copies show their progress on the display the caller hands over.
namespace Backup {

QString BackupFileName(); // "sfBackUp.dat"
// The backup file in a folder, with exactly one separator (a root such as C:\ or / already ends with one).
QString BackupFileIn(const QString &folder);
// The daily copy in the program folder: yymmdd.dat.
QString DailyCopyPath(const QDate &day);
// The folder of the setting BackUpPath, or the program folder when it is empty.
QString ExitBackupFolder();

// A path with relative parts, "." and ".." and symbolic links resolved, as far as the file or its folder exists.
QString CanonicalPath(const QString &path);
// True when both name one file: the same file on disk, or the same canonical spelling.
bool SameFile(const QString &a, const QString &b, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Opens a data file with the database password and checks its integrity; empty when it is sound.
QStringList VerifyDataFile(const QString &path);

enum class Result {
    Done,
    Refused, // stopped before anything was written (a refusal, a No, an unusable backup)
    Cancelled, // the operator stopped the copy
    CopyFailed, // the copy failed
    Unsound, // the new file did not pass the check
    DiskFull, // the disk of the backup filled up while it was written: the previous one stayed
    Error, // any other error
};

// What a backup did, with the reason when it did not complete.
struct Report
{
    Result result = Result::Error;
    int number = 0; // error number for Result::Error
    QString text; // description, or the problems found by the check
};

// Writes a checked backup of the data file into target (the open file when there is one, else the closed file
// at sDataPath) through dailyCopy, which is removed afterwards unless keepDailyCopy. The previous target stays as
// it was unless the result is Done. Shows nothing.
Report TakeBackup(
    const QString &target, const QString &dailyCopy, bool keepDailyCopy, ProgressDisplay *progress = nullptr);

// The backup dialog's OK: backup into folder with its questions and messages. folderLabel is what the dialog
// shows as the folder. True when the dialog is done (closes), false when it stays open.
bool BackupTo(const QString &folder, const QString &folderLabel, ProgressDisplay *progress = nullptr);

// The backup when the main window closes after a login (the data file is closed by then): only when the
// setting AutoBackUp is on and the operator agrees.
Result ExitBackup(ProgressDisplay *progress = nullptr);

// The restore dialog's OK: replaces the data file with backupFile. *dataFileTouched tells the caller that the data
// file was closed for the replacement (whether or not it succeeded), after which the program ends.
Result RestoreFrom(const QString &backupFile, bool *dataFileTouched, ProgressDisplay *progress = nullptr);

// What a restore, a backup or a compaction says when another program has open the file it would replace.
QString InUseText();
// Error 70: a file in use or write-protected, that could not be removed or replaced; the operator reads InUseText().
constexpr int kInUseError = 70;
// A file about to be replaced or written over (a backup, the day's copy, a compaction's output, the copy that
// replaces the data file), held for this program alone until that is done; null when there is no such file (see
// engine::holdForReplacement). When another program has it open it throws kInUseError with InUseText(); other
// errors go on as they are.
std::unique_ptr<engine::ExclusiveUse> HoldTarget(const QString &path);
// Tells the operator why a file could not be held: InUseText() when another program has it open (as the engine or
// HoldTarget says), otherwise as otherError shows it.
void TellNotHeld(const engine::EngineError &e, const std::function<void(const engine::EngineError &)> &otherError);
// The data file held for this program alone while it is replaced. Null after the operator was told why it cannot
// be (TellNotHeld).
std::unique_ptr<engine::ExclusiveUse> HoldDataFile(const std::function<void(const engine::EngineError &)> &otherError);

// The safety copy a restore keeps of the data file: beside it, named after it with the date and time.
QString SafetyCopyPath(const QString &dataFile, const QDateTime &when);

// Removes the temporaries a stopped backup, restore or compaction of this workstation left beside the data file,
// beside the exit backup and in every folder a backup or compaction was writing into when the program stopped
// (at start; a backup also clears its own folder first). Safety copies stay.
void RemoveLeftoverTemporaries();

// While it lives, the settings remember that a temporary is being written beside target, so that the next start
// clears what a program killed meanwhile left there.
class TemporaryNote
{
public:
    explicit TemporaryNote(const QString &target);
    ~TemporaryNote();
    TemporaryNote(const TemporaryNote &) = delete;
    TemporaryNote &operator=(const TemporaryNote &) = delete;

private:
    QString m_target;
};

// Tests: called with the fresh export before it is checked (to damage it).
void setAfterExportHook(std::function<void(const QString &path)> hook);
// Tests: called in a restore as soon as the restored file stands under the data file's name, while the file it
// replaced is still held.
void setAfterRestoreReplaceHook(std::function<void()> hook);
// Tests: a folder that stands in for the program folder (daily copy, exit backup); empty restores it.
void setProgramFolderForTests(const QString &folder);

} // namespace Backup
