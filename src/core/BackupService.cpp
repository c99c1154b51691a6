#include "BackupService.h"

#include "FileCopy.h"
#include "Globals.h"
#include "Maintenance.h"
#include "Paths.h"
#include "Seams.h"
#include "Settings.h"
#include "modGlobe.h"

#include "engine/Presence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace Backup {

namespace {

std::function<void(const QString &)> g_afterExport;
std::function<void()> g_afterRestoreReplace;
QString g_programFolder;

QString folderOfProgram()
{
    return g_programFolder.isEmpty() ? programFolder() : g_programFolder;
}

const QString kDeveloperHint = QStringLiteral("如有问题，请与程序开发商联系!");
const QString kSameFolder = QStringLiteral("当前账套数据与备份数据存放目录相同!");
// A new backup that failed its check never replaced the old one.
const QString kUnsound = QStringLiteral("备份数据未通过完整性检查,原有备份未被改动:\n");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Removes a file when it is there; a file that stays (in use, write-protected) is error 70.
void removeIfThere(const QString &path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    QFile f(path);
    if (!f.remove())
        throw engine::EngineError(kInUseError, f.errorString());
}

// A file of the backup's name that is a folder is no backup to replace, nor to ask about.
QString folderInTheWay(const QString &target)
{
    if (!QFileInfo(target).isDir())
        return QString();
    return QStringLiteral("'") + shown(target) + QStringLiteral("' 是一个文件夹，不是备份文件，备份不能写到这里。\n")
        + QStringLiteral("请选择其它目录，或先移走或改名该文件夹。");
}

// full names the file whose disk filled: the backup itself, or the day's copy in the program folder.
QString diskFullText(const QString &target, const QString &full)
{
    const QString label = full == target ? QStringLiteral("备份目录 ' ") : QStringLiteral("文件夹 ' ");
    QString text
        = label + shown(QFileInfo(full).absolutePath()) + QStringLiteral(" ' 所在的磁盘空间不足，备份没有完成。");
    if (QFileInfo(target).isFile())
        text += QStringLiteral("\n原有的备份文件没有被改动。");
    return text;
}

// A restore whose copy met a full disk (beside the data file, where both copies are written): nothing was changed,
// and a safety copy already taken stays where it is.
QString restoreDiskFullText(const QString &safety)
{
    QString text = QStringLiteral("\n文件夹 ' ") + shown(QFileInfo(sDataPath).absolutePath())
        + QStringLiteral(" ' 所在的磁盘空间不足，没有恢复数据，数据文件没有被改动。");
    if (!safety.isEmpty())
        text += QStringLiteral("\n原数据已另存为: ") + shown(safety);
    return text;
}

// The dialog's way of showing an error: the action ends, the dialog stays.
void showDialogError(int number, const QString &description)
{
    if (number == kInUseError)
        Seams::MsgBox(InUseText(), Seams::OkOnly, Seams::Critical);
    else
        Seams::MsgBox(description + kDeveloperHint, Seams::OkOnly, Seams::Critical);
}

} // namespace

QString BackupFileName()
{
    return QStringLiteral("sfBackUp.dat");
}

QString BackupFileIn(const QString &folder)
{
    return joinPath(folder, BackupFileName());
}

QString DailyCopyPath(const QDate &day)
{
    return joinPath(folderOfProgram(), day.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".dat"));
}

QString ExitBackupFolder()
{
    const QString folder = GetSetting(QStringLiteral("System"), QStringLiteral("BackUpPath")).trimmed();
    return folder.isEmpty() ? folderOfProgram() : folder;
}

QString CanonicalPath(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    // A file not yet written: resolve its folder, which may itself be a link or hold "..".
    const QFileInfo folder(fi.absolutePath());
    const QString dir = folder.exists() ? folder.canonicalFilePath() : QDir::cleanPath(fi.absolutePath());
    return QDir::cleanPath(dir + QLatin1Char('/') + fi.fileName());
}

bool SameFile(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    std::error_code ec;
    const auto pa = std::filesystem::path(QDir::toNativeSeparators(a).toStdWString());
    const auto pb = std::filesystem::path(QDir::toNativeSeparators(b).toStdWString());
    if (std::filesystem::exists(pa, ec) && std::filesystem::exists(pb, ec) && std::filesystem::equivalent(pa, pb, ec))
        return true;
    return CanonicalPath(a).compare(CanonicalPath(b), cs) == 0;
}

QStringList VerifyDataFile(const QString &path)
{
    try {
        auto db = engine::Database::open(path, databasePassword(), engine::OpenMode::ReadOnly);
        QStringList problems = db->integrityCheck();
        if (problems.isEmpty()) {
            for (const QString &table : { QStringLiteral("System"), QStringLiteral("SysUser") })
                if (!db->tableExists(table))
                    problems << QStringLiteral("缺少数据表 ") + table;
        }
        db->close();
        return problems;
    } catch (const engine::EngineError &e) {
        return { e.description() };
    }
}

QString SafetyCopyPath(const QString &dataFile, const QDateTime &when)
{
    const QFileInfo fi(dataFile);
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('_')
        + when.toString(QStringLiteral("yyMMdd_hhmmss"));
    QString path = stem + QStringLiteral(".dat");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".dat");
    return path;
}

QString InUseText()
{
    return QStringLiteral("数据已被写保护!确认没有其它用户打开原有数据!");
}

std::unique_ptr<engine::ExclusiveUse> HoldTarget(const QString &path)
{
    try {
        return engine::holdForReplacement(path, databasePassword());
    } catch (const engine::EngineError &e) {
        if (e.number() == engine::ErrFileInUse)
            throw engine::EngineError(kInUseError, InUseText());
        throw;
    }
}

void TellNotHeld(const engine::EngineError &e, const std::function<void(const engine::EngineError &)> &otherError)
{
    if (e.number() == engine::ErrFileInUse || e.number() == kInUseError)
        Seams::MsgBox(InUseText(), Seams::OkOnly, Seams::Critical);
    else
        otherError(e);
}

std::unique_ptr<engine::ExclusiveUse> HoldDataFile(const std::function<void(const engine::EngineError &)> &otherError)
{
    try {
        return std::make_unique<engine::ExclusiveUse>(sDataPath, databasePassword());
    } catch (const engine::EngineError &e) {
        TellNotHeld(e, otherError);
    }
    return nullptr;
}

namespace {

const QString kNotesKey = QStringLiteral("TemporariesBeside");

QStringList notedTargets()
{
    return GetSetting(QStringLiteral("App"), kNotesKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void saveNotedTargets(const QStringList &targets)
{
    if (targets.isEmpty())
        DeleteSetting(QStringLiteral("App"), kNotesKey);
    else
        SaveSetting(QStringLiteral("App"), kNotesKey, targets.join(QLatin1Char('\n')));
}

} // namespace

TemporaryNote::TemporaryNote(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    QStringList targets = notedTargets();
    if (!targets.contains(m_target))
        saveNotedTargets(targets << m_target);
}

TemporaryNote::~TemporaryNote()
{
    QStringList targets = notedTargets();
    targets.removeAll(m_target);
    saveNotedTargets(targets);
}

void RemoveLeftoverTemporaries()
{
    if (!sDataPath.isEmpty())
        FileCopy::removeLeftoverTemporaries(sDataPath);
    FileCopy::removeLeftoverTemporaries(BackupFileIn(ExitBackupFolder()));
    // A note outlives only a program that was stopped while writing; one of a program still running here keeps
    // its temporary (the clean-up leaves what a running process writes) and is dropped when that program is done.
    QStringList targets = notedTargets();
    for (const QString &target : std::as_const(targets))
        FileCopy::removeLeftoverTemporaries(target);
    // Another workstation's temporary in a shared folder is its own to clear: it keeps no note of ours alive.
    targets.removeIf([](const QString &target) { return !FileCopy::ownTemporariesBeside(target); });
    saveNotedTargets(targets);
}

void setProgramFolderForTests(const QString &folder)
{
    g_programFolder = folder;
}

void setAfterExportHook(std::function<void(const QString &)> hook)
{
    g_afterExport = std::move(hook);
}

void setAfterRestoreReplaceHook(std::function<void()> hook)
{
    g_afterRestoreReplace = std::move(hook);
}

Report TakeBackup(const QString &target, const QString &dailyCopy, bool keepDailyCopy, ProgressDisplay *progress)
{
    QString temp;
    try {
        // Told by the folder the operator set, not by a temporary file nobody knows.
        const QString folder = QFileInfo(target).absolutePath();
        if (!QFileInfo(folder).isDir())
            return Report { Result::Error, engine::ErrFileNotFound,
                QStringLiteral("备份目录 '") + shown(folder) + QStringLiteral(" ' 不存在。") };
        if (const QString why = folderInTheWay(target); !why.isEmpty())
            return Report { Result::Error, engine::ErrGeneral, why };
        // The daily copy of the day before is replaced; never the data file, whatever it is called.
        const bool dailyIsDataFile = SameFile(dailyCopy, sDataPath);

        // Whoever has the old backup or the day's copy open (as a data file, in the checker) would lose what they
        // save in it: both are held before anything is written, and nothing is written while anybody has either.
        std::unique_ptr<engine::ExclusiveUse> targetHeld = HoldTarget(target), dailyHeld;
        if (!dailyIsDataFile)
            dailyHeld = HoldTarget(dailyCopy);
        if (!dailyIsDataFile)
            removeIfThere(dailyCopy);

        FileCopy::removeLeftoverTemporaries(target);
        const TemporaryNote note(target);
        // The export reads one consistent state of the file, whatever other workstations write meanwhile.
        temp = FileCopy::tempNameBeside(target);
        if (dbData && dbData->isOpen())
            dbData->compactTo(temp);
        else
            engine::Database::compact(sDataPath, temp, databasePassword());
        if (g_afterExport)
            g_afterExport(temp);

        const QStringList problems = VerifyDataFile(temp);
        if (!problems.isEmpty()) {
            QFile::remove(temp);
            return Report { Result::Unsound, 0, Maintenance::ProblemSummary(problems) };
        }

        if (!dailyIsDataFile) {
            // The day's copy, too, takes its name only once it is whole.
            FileCopy::removeLeftoverTemporaries(dailyCopy);
            const TemporaryNote dailyNote(dailyCopy);
            const QString dailyTemp = FileCopy::tempNameBeside(dailyCopy);
            const FileCopy::Outcome copied = FileCopy::copyFile(temp, dailyTemp, QStringLiteral("数据备份"), progress);
            if (!copied.ok()) {
                QFile::remove(temp);
                if (copied.diskFull)
                    return Report { Result::DiskFull, engine::ErrDiskFull, diskFullText(target, dailyCopy) };
                return Report { copied.result == FileCopy::Result::Cancelled ? Result::Cancelled : Result::CopyFailed,
                    0, copied.error };
            }
            QString why;
            if (!FileCopy::replaceFile(dailyTemp, dailyCopy, &why)) {
                QFile::remove(dailyTemp);
                QFile::remove(temp);
                return Report { Result::Error, int(engine::ErrGeneral), why };
            }
        }

        QString why;
        bool inUse = false;
        if (!FileCopy::replaceFile(temp, target, &why, &inUse)) {
            QFile::remove(temp);
            return Report { Result::Error, inUse ? kInUseError : int(engine::ErrGeneral), why };
        }
        if (!keepDailyCopy && !dailyIsDataFile)
            QFile::remove(dailyCopy);
        return Report { Result::Done, 0, QString() };
    } catch (const engine::EngineError &e) {
        if (!temp.isEmpty()) {
            QFile::remove(temp);
            QFile::remove(temp + QStringLiteral("-journal"));
        }
        if (e.number() == engine::ErrDiskFull)
            return Report { Result::DiskFull, e.number(), diskFullText(target, target) };
        return Report { Result::Error, e.number(), e.description() };
    }
}

bool BackupTo(const QString &folder, const QString &folderLabel, ProgressDisplay *progress)
{
    const QString target = BackupFileIn(folder);
    if (SameFile(target, sDataPath, Qt::CaseInsensitive)) {
        Seams::MsgBox(kSameFolder, Seams::OkOnly, Seams::Exclamation);
        return false;
    }
    if (const QString why = folderInTheWay(target); !why.isEmpty()) {
        Seams::MsgBox(why, Seams::OkOnly, Seams::Exclamation);
        return false;
    }
    if (QFileInfo::exists(target)) {
        // The old backup is kept until the new one has passed its check.
        if (Seams::MsgBox(QStringLiteral("当前目录 ' ") + folderLabel + QStringLiteral(" ' 已有目标数据!覆盖吗?"),
                Seams::YesNo, Seams::Question)
            != Seams::Yes)
            return false;
    }
    const Report report = TakeBackup(target, DailyCopyPath(Seams::today()), true, progress);
    switch (report.result) {
    case Result::Done:
        Seams::MsgBox(
            QStringLiteral("备份数据：") + shown(target) + QStringLiteral("成功!"), Seams::OkOnly, Seams::Information);
        return true;
    case Result::Cancelled:
    case Result::CopyFailed:
        Seams::MsgBox(QStringLiteral("取消备份操作到：") + shown(target), Seams::OkOnly, Seams::Exclamation);
        return true;
    case Result::Unsound:
        Seams::MsgBox(kUnsound + report.text, Seams::OkOnly, Seams::Critical);
        return false;
    case Result::DiskFull:
        Seams::MsgBox(report.text, Seams::OkOnly, Seams::Critical);
        return false;
    default:
        showDialogError(report.number, report.text);
        return false;
    }
}

Result ExitBackup(ProgressDisplay *progress)
{
    if (!GetSettingBool(QStringLiteral("System"), QStringLiteral("AutoBackUp"), false))
        return Result::Refused;
    const QString target = BackupFileIn(ExitBackupFolder());
    if (Seams::MsgBox(QStringLiteral("备份数据吗？"), Seams::YesNo, Seams::Question) != Seams::Yes)
        return Result::Refused;
    if (SameFile(target, sDataPath, Qt::CaseInsensitive)) {
        Seams::MsgBox(kSameFolder, Seams::OkOnly, Seams::Exclamation);
        return Result::Refused;
    }
    const Report report = TakeBackup(target, DailyCopyPath(Seams::today()), false, progress);
    switch (report.result) {
    case Result::Done:
        Seams::MsgBox(QStringLiteral("备份数据至：") + shown(target) + QStringLiteral("完成。按确定后您可以退出了。"),
            Seams::OkOnly, Seams::Information);
        break;
    case Result::CopyFailed:
        Seams::MsgBox(QStringLiteral("取消备份操作到") + shown(target), Seams::OkOnly, Seams::Exclamation);
        break;
    case Result::Cancelled:
        Seams::MsgBox(QStringLiteral("操作无效"));
        break;
    case Result::Unsound:
        Seams::MsgBox(kUnsound + report.text, Seams::OkOnly, Seams::Exclamation);
        break;
    case Result::DiskFull:
        Seams::MsgBox(report.text, Seams::OkOnly, Seams::Exclamation);
        break;
    default:
        if (report.number == kInUseError)
            Seams::MsgBox(InUseText(), Seams::OkOnly, Seams::Exclamation);
        else
            modGlobe::ReportError(report.number, report.text);
        break;
    }
    return report.result;
}

Result RestoreFrom(const QString &backupFile, bool *dataFileTouched, ProgressDisplay *progress)
{
    if (dataFileTouched)
        *dataFileTouched = false;
    if (SameFile(backupFile, sDataPath, Qt::CaseInsensitive)) {
        Seams::MsgBox(kSameFolder, Seams::OkOnly, Seams::Exclamation);
        return Result::Refused;
    }
    // An unusable backup must not cost the data file: nothing is closed or copied before it passes.
    const QStringList problems = VerifyDataFile(backupFile);
    if (!problems.isEmpty()) {
        Seams::MsgBox(QStringLiteral("备份数据 '") + shown(backupFile)
                + QStringLiteral(" ' 无法使用,没有恢复任何数据:\n") + Maintenance::ProblemSummary(problems),
            Seams::OkOnly, Seams::Critical);
        return Result::Unsound;
    }

    // Nobody else may have the data file open while it is replaced: what they save meanwhile would be in neither
    // file. The hold lasts until the replacement is done.
    std::unique_ptr<engine::ExclusiveUse> hold = HoldDataFile([](const engine::EngineError &e) {
        Seams::MsgBox(e.description() + kDeveloperHint, Seams::OkOnly, Seams::Critical);
    });
    if (!hold)
        return Result::Refused;

    CloseDataFile();
    if (dataFileTouched)
        *dataFileTouched = true;

    // A restore that stops lets go of the data file before the operator reads why: it is unchanged, and the other
    // workstations need not wait for the message to be read.
    const auto stop = [&](Result result, const QString &why = QString()) {
        hold.reset();
        Seams::MsgBox(
            QStringLiteral("取消恢复数据操作到：") + shown(sDataPath) + why, Seams::OkOnly, Seams::Exclamation);
        return result;
    };
    const auto stopped = [](const FileCopy::Outcome &copy) {
        return copy.result == FileCopy::Result::Cancelled ? Result::Cancelled : Result::CopyFailed;
    };
    QString safety;
    if (QFileInfo::exists(sDataPath)) {
        // Written under a temporary name and named only when whole: a copy cut short (the program killed, the disk
        // full) never stands under a name that promises the old data. Read through the hold's own descriptor:
        // another one, closed after the copy, would end the engine's lock.
        const QString safetyTemp = FileCopy::tempNameBeside(sDataPath);
        const FileCopy::Outcome kept
            = FileCopy::copyFile(hold->handle(), sDataPath, safetyTemp, QStringLiteral("恢复数据"), progress);
        if (!kept.ok())
            return stop(stopped(kept), kept.diskFull ? restoreDiskFullText(QString()) : QString());
        safety = SafetyCopyPath(sDataPath, Seams::now());
        QString why;
        if (!FileCopy::moveToNewName(safetyTemp, safety, &why)) {
            QFile::remove(safetyTemp);
            return stop(Result::CopyFailed, QStringLiteral("\n") + why);
        }
    }
    const QString temp = FileCopy::tempNameBeside(sDataPath);
    const FileCopy::Outcome copied = FileCopy::copyFile(backupFile, temp, QStringLiteral("恢复数据"), progress);
    if (!copied.ok())
        return stop(stopped(copied), copied.diskFull ? restoreDiskFullText(safety) : QString());
    if (!VerifyDataFile(temp).isEmpty()) {
        QFile::remove(temp);
        return stop(Result::CopyFailed);
    }
    // A journal the old file could not play back (it did not open) belongs to the old file, now the safety copy. It
    // leaves the name before the restored file takes it: the next open there would play it back into the restored
    // data. A journal that cannot go stops the restore, with the data file and its journal as they were.
    const QString journal = sDataPath + QStringLiteral("-journal");
    const QString keptJournal = safety.isEmpty() ? QString() : safety + QStringLiteral("-journal");
    const bool hadJournal = QFileInfo::exists(journal);
    if (hadJournal && !(keptJournal.isEmpty() ? QFile::remove(journal) : QFile::rename(journal, keptJournal))) {
        QFile::remove(temp);
        return stop(Result::CopyFailed);
    }
    if (!FileCopy::replaceFile(temp, sDataPath)) {
        QFile::remove(temp);
        if (hadJournal && !keptJournal.isEmpty())
            QFile::rename(keptJournal, journal);
        return stop(Result::CopyFailed);
    }
    if (g_afterRestoreReplace)
        g_afterRestoreReplace();
    hold.reset();
    QString text = QStringLiteral("从:") + shown(backupFile) + QStringLiteral("恢复数据成功!请重新启动系统！");
    if (!safety.isEmpty())
        text += QStringLiteral("\n原数据已另存为: ") + shown(safety);
    Seams::MsgBox(text, Seams::OkOnly, Seams::Information);
    return Result::Done;
}

} // namespace Backup
