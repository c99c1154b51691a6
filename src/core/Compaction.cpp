#include "BackupService.h"
#include "FileCopy.h"
#include "Globals.h"
#include "Maintenance.h"
#include "Seams.h"
#include "Settings.h"
#include "WaitCursor.h"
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
// copy is read through the data file's exclusive connection when it opened as a data file.
void compactInto(const QString &target, engine::Database *held)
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
        QString why;
        bool inUse = false;
        if (!FileCopy::replaceFile(temp, target, &why, &inUse))
            throw engine::EngineError(inUse ? 70 : int(engine::ErrGeneral), inUse ? Backup::InUseText() : why);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

// The data file replaced by source in one step: a copy stopped halfway leaves the data file as it was. The data
// file is held for this program alone meanwhile.
bool replaceDataFile(const QString &source, QWidget *owner)
{
    const QString temp = FileCopy::tempNameBeside(sDataPath);
    const FileCopy::Outcome copied = FileCopy::copyFile(source, temp, QStringLiteral("压缩数据"), owner);
    if (!copied.ok()) {
        if (copied.result == FileCopy::Result::Failed)
            modGlobe::ReportError(engine::ErrGeneral, copied.error);
        return false;
    }
    QString why;
    bool inUse = false;
    if (!FileCopy::replaceFile(temp, sDataPath, &why, &inUse)) {
        QFile::remove(temp);
        if (inUse)
            Seams::MsgBox(Backup::InUseText(), Seams::OkOnly, Seams::Critical);
        else
            modGlobe::ReportError(engine::ErrGeneral, why);
        return false;
    }
    return true;
}

} // namespace

bool mnuCompar_Click(QWidget *owner)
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
    // lost with the old file. Until it is held, nothing is closed.
    std::unique_ptr<engine::ExclusiveUse> hold
        = Backup::HoldDataFile([](const engine::EngineError &e) { modGlobe::ReportError(e); });
    if (!hold)
        return false;

    CloseDataFile();
    bool compacted = false;
    {
        WaitCursor wait;
        try {
            compactInto(target, hold->database().get());
            compacted = true;
        } catch (const engine::EngineError &e) {
            wait.restore();
            modGlobe::ReportError(e);
        }
    }

    bool replaced = true;
    if (compacted
        && Seams::MsgBox(QStringLiteral("修复压缩后的数据已保存于 '") + shown(target)
                   + QStringLiteral("',该数据大小已减小并已得到优化，要替换现在数据吗?"),
               Seams::YesNo, Seams::Information)
            == Seams::Yes) {
        replaced = replaceDataFile(target, owner);
        hold.reset(); // others may open the file again while the message is read
        if (replaced)
            Seams::MsgBox(QStringLiteral("成功替换现有数据"), Seams::OkOnly, Seams::Information);
    }
    hold.reset();

    if (!ReopenDataFile(sOperator))
        return false;
    if (!compacted || !replaced)
        return false;
    return modGlobe::WriteLog(QStringLiteral("压缩数据"));
}

} // namespace Maintenance
