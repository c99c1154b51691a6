#include "BackupService.h"
#include "FileCopy.h"
#include "Globals.h"
#include "Maintenance.h"
#include "ProgressDisplay.h"
#include "Seams.h"
#include "Settings.h"
#include "modGlobe.h"

#include "engine/Presence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Maintenance {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The compacted copy, checked, into target; an earlier file of that name is kept until the copy has passed. The
// copy is read through the data file's exclusive connection when it opened as a data file. Returns the file written,
// told from the temporary only this program knows, never from a name that another program may use meanwhile.
engine::FileIdentity compactInto(const QString &target, engine::Database *held)
{
    FileCopy::removeLeftoverTemporaries(target);
    const Backup::TemporaryNote note(target);
    const QString temp = FileCopy::tempNameBeside(target);
    try {
        if (held)
            held->compactTo(temp);
        else
            engine::Database::compact(sDataPath, temp, databasePassword());
        const QStringList problems = Backup::VerifyDataFile(temp);
        if (!problems.isEmpty())
            throw engine::EngineError(engine::ErrCorrupt, ProblemSummary(problems));
        const engine::FileIdentity written = engine::identityOf(temp);
        QString why;
        bool inUse = false;
        if (!FileCopy::replaceFile(temp, target, &why, &inUse))
            throw engine::EngineError(
                inUse ? Backup::kInUseError : int(engine::ErrGeneral), inUse ? Backup::InUseText() : why);
        return written;
    } catch (...) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw;
    }
}

// A disk that filled while a file was written into folder: what was not done, and that the data file is as it was.
QString diskFullText(const QString &folder, const QString &notDone)
{
    return QStringLiteral("文件夹 ' ") + shown(folder) + QStringLiteral(" ' 所在的磁盘空间不足，") + notDone
        + QStringLiteral("\n数据文件没有被改动。");
}

// What became of replacing the data file by source, to be told once the data file is no longer held. The data file
// is replaced in one step: a copy stopped halfway leaves it as it was. Whoever opened the compacted copy meanwhile
// keeps it from being read for the replacement, and so does a file that took its name meanwhile (another
// workstation's backup into the same folder): only the very file compacted may become the data file.
struct Replacement
{
    bool done = false;
    QString message; // why it was not done; empty when the operator stopped the copy
    Seams::Icon icon = Seams::Exclamation;
    bool reported = false; // the message goes to the error reporter
};

Replacement notReplaced(const QString &message, Seams::Icon icon = Seams::Exclamation, bool reported = false)
{
    return { false, message, icon, reported };
}

Replacement replaceDataFile(const QString &source, const engine::FileIdentity &compacted, ProgressDisplay *progress)
{
    std::unique_ptr<engine::ExclusiveUse> sourceHeld;
    try {
        sourceHeld = Backup::HoldTarget(source);
    } catch (const engine::EngineError &e) {
        if (e.number() == Backup::kInUseError)
            return notReplaced(e.description(), Seams::Critical);
        return notReplaced(e.description(), Seams::Exclamation, true);
    }
    const QString unchanged = QStringLiteral("没有替换现有数据。\n数据文件没有被改动。");
    if (!sourceHeld && engine::identityOf(source) == compacted)
        return notReplaced(engine::readOnlyReasonFor(source) + QLatin1Char('\n') + unchanged);
    if (!sourceHeld || sourceHeld->identity() != compacted)
        return notReplaced(QStringLiteral("压缩后的数据 '") + shown(source)
            + QStringLiteral("' 已被其他程序替换、移走或删除，") + unchanged);
    // Read through the hold's own descriptor: the file held is the file compacted, whatever the name stands for by
    // now, and closing another descriptor after the copy would end the engine's lock on it.
    const QString temp = FileCopy::tempNameBeside(sDataPath);
    const FileCopy::Outcome copied
        = FileCopy::copyFile(sourceHeld->handle(), source, temp, QStringLiteral("压缩数据"), progress);
    if (!copied.ok()) {
        if (copied.diskFull)
            return notReplaced(diskFullText(QFileInfo(sDataPath).absolutePath(),
                QStringLiteral("没有替换现有数据。压缩后的数据仍保存在 '") + shown(source) + QStringLiteral("'。")));
        if (copied.result == FileCopy::Result::Failed)
            return notReplaced(copied.error, Seams::Exclamation, true);
        return notReplaced(QString());
    }
    QString why;
    bool inUse = false;
    if (!FileCopy::replaceFile(temp, sDataPath, &why, &inUse)) {
        QFile::remove(temp);
        if (inUse)
            return notReplaced(Backup::InUseText(), Seams::Critical);
        return notReplaced(why, Seams::Exclamation, true);
    }
    return { true, QString(), Seams::NoIcon, false };
}

} // namespace

bool mnuCompar_Click(ProgressDisplay *progress)
{
    if (Seams::MsgBox(
            QStringLiteral("经压缩优化的数据可以使数据得以修复并使文件减小。是否继续?"), Seams::YesNo, Seams::Question)
        != Seams::Yes)
        return false;
    if (iOpenForms != 0) {
        Seams::MsgBox(QStringLiteral("必须关闭所有窗口"), Seams::OkOnly, Seams::Exclamation);
        return false;
    }
    QString target = Seams::GetSaveFileName(QStringLiteral("压缩数据"), QFileInfo(sDataPath).absolutePath(),
        QStringLiteral("Ostrivan数据文件 (kardu.dat)"));
    if (target.isEmpty())
        return false;
    if (!target.endsWith(QLatin1String(".dat")))
        target += QLatin1String(".dat");
    // Whatever the spelling (relative, "..", a link), the data file is never the target.
    if (Backup::SameFile(target, sDataPath)) {
        Seams::MsgBox(
            QStringLiteral("不能替换现有数据!由于数据已在使用中，您可以退出系统后再替换现有数据!压缩数据失败!"),
            Seams::OkOnly, Seams::Critical);
        return false;
    }
    target = QFileInfo(target).absoluteFilePath();

    // The copy is taken and put in place with nobody else on the data file: a change saved between the two would be
    // lost with the old file. Nor may anybody have the output open: it is replaced as a whole. Until both are held,
    // nothing is closed.
    std::unique_ptr<engine::ExclusiveUse> hold
        = Backup::HoldDataFile([](const engine::EngineError &e) { modGlobe::ReportError(e); });
    if (!hold)
        return false;
    std::unique_ptr<engine::ExclusiveUse> targetHeld;
    try {
        targetHeld = Backup::HoldTarget(target);
    } catch (const engine::EngineError &e) {
        hold.reset();
        Backup::TellNotHeld(e, [](const engine::EngineError &other) { modGlobe::ReportError(other); });
        return false;
    }

    CloseDataFile();
    bool compacted = false;
    engine::FileIdentity compactedFile; // the output as compactInto left it, until the replacement reads it
    {
        ProgressDisplay::Busy busy(progress);
        try {
            compactedFile = compactInto(target, hold->database().get());
            compacted = true;
        } catch (const engine::EngineError &e) {
            targetHeld.reset();
            hold.reset(); // others may open the file again while the message is read
            busy.end();
            if (e.number() == engine::ErrDiskFull)
                Seams::MsgBox(diskFullText(QFileInfo(target).absolutePath(), QStringLiteral("压缩数据没有完成。")),
                    Seams::OkOnly, Seams::Exclamation);
            else
                modGlobe::ReportError(e);
        }
    }
    targetHeld.reset();

    bool replaced = true;
    if (compacted
        && Seams::MsgBox(QStringLiteral("修复压缩后的数据已保存于 '") + shown(target)
                   + QStringLiteral("',该数据大小已减小并已得到优化，要替换现在数据吗?"),
               Seams::YesNo, Seams::Information)
            == Seams::Yes) {
        const Replacement replacement = replaceDataFile(target, compactedFile, progress);
        hold.reset(); // others may open the file again while the message is read
        replaced = replacement.done;
        if (replaced)
            Seams::MsgBox(QStringLiteral("成功替换现有数据"), Seams::OkOnly, Seams::Information);
        else if (replacement.reported)
            modGlobe::ReportError(engine::ErrGeneral, replacement.message);
        else if (!replacement.message.isEmpty())
            Seams::MsgBox(replacement.message, Seams::OkOnly, replacement.icon);
    }
    hold.reset();

    if (!ReopenDataFile(sOperator))
        return false;
    if (!compacted || !replaced)
        return false;
    return modGlobe::WriteLog(QStringLiteral("压缩数据"));
}

} // namespace Maintenance
