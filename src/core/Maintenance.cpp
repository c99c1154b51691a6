#include "Maintenance.h"

#include "Globals.h"
#include "ModSql.h"
#include "Password.h"
#include "Seams.h"
#include "Settings.h"
#include "modGlobe.h"

#include <QDir>

namespace Maintenance {

namespace {

std::function<void(bool)> g_programEnd;

const QString kRight = QStringLiteral("系统设置");

// The operator's row read afresh by name, so that a stale cursor cannot lend another operator's right.
bool readOperator(const QString &name, QVariant *pwd, QVariant *right)
{
    if (!dbData || name.isEmpty())
        return false;
    auto rs = dbData->openRecordset(
        QStringLiteral("SELECT PWD, %1 FROM SysUser WHERE Name = ?").arg(engine::quoteIdentifier(kRight)),
        engine::RecordsetType::Snapshot, { name });
    if (rs->eof())
        return false;
    *pwd = rs->value(0);
    *right = rs->value(1);
    return true;
}

} // namespace

void setProgramEndHandler(std::function<void(bool)> handler)
{
    g_programEnd = std::move(handler);
}

void requestProgramEnd(bool now)
{
    if (g_programEnd)
        g_programEnd(now);
}

bool ReopenDataFile(const QString &operatorName)
{
    bool ok = false;
    try {
        ok = ModSql::OpenDataBase();
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
    }
    if (!ok) {
        CloseDataFile();
        Seams::MsgBox(QStringLiteral("数据 '") + QDir::toNativeSeparators(sDataPath)
                + QStringLiteral(" '不能重新打开,系统将退出!"),
            Seams::OkOnly, Seams::Critical);
        requestProgramEnd(true);
        return false;
    }
    if (!operatorName.isEmpty())
        ModSql::PositionOperator(operatorName);
    return true;
}

CheckReport CheckDataFile(const QString &path, const std::function<void(const QString &)> &onObject,
    const std::function<void(int, int)> &onProgress)
{
    const auto show = [&](const QString &name) {
        if (onObject)
            onObject(name);
    };
    using Outcome = CheckReport::Outcome;
    CheckReport report;
    std::shared_ptr<engine::Database> db;
    try {
        db = engine::Database::open(path, databasePassword(), engine::OpenMode::Exclusive);
    } catch (const engine::EngineError &e) {
        // A file another workstation reads or writes is busy, not damaged.
        report.outcome
            = e.number() == engine::ErrLocked || e.number() == engine::ErrFileInUse ? Outcome::Busy : Outcome::Unusable;
        if (report.outcome == Outcome::Unusable)
            report.problems << e.description();
        return report;
    }
    try {
        report.problems = db->integrityCheck();
        const QStringList tables = db->tableNames();
        if (onProgress)
            onProgress(0, int(tables.size()));
        int done = 0;
        for (const QString &table : tables) {
            for (const engine::FieldInfo &field : db->fields(table)) {
                show(field.name);
                show(QString::number(field.type));
            }
            for (const engine::IndexInfo &index : db->indexes(table))
                for (const QString &field : index.fields)
                    show(field);
            if (onProgress)
                onProgress(++done, int(tables.size()));
        }
        for (const QString &query : db->queryNames())
            show(query);
    } catch (const engine::EngineError &e) {
        // The exclusive open holds the file's lock until it is closed: nothing met during the walk is another
        // workstation's lock.
        if (!report.problems.contains(e.description()))
            report.problems << e.description();
    }
    db->close();
    report.outcome = report.problems.isEmpty() ? Outcome::Sound : Outcome::Damaged;
    return report;
}

QString ProblemSummary(const QStringList &problems)
{
    constexpr int kShown = 15;
    QStringList lines { QStringLiteral("检查发现 %1 处错误:").arg(problems.size()) };
    lines << problems.mid(0, kShown);
    if (problems.size() > kShown)
        lines << QStringLiteral("……(另有 %1 处未列出)").arg(problems.size() - kShown);
    return lines.join(QLatin1Char('\n'));
}

bool OptionAllowed(const QString &name, const QString &typedPassword)
{
    QVariant pwd, right;
    try {
        if (!readOperator(name, &pwd, &right) || !checkPassword(pwd, typedPassword)) {
            Seams::beep();
            Seams::MsgBox(QStringLiteral("密码错误!"), Seams::OkOnly, Seams::Critical);
            return false;
        }
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
        return false;
    }
    return modGlobe::HoldsRight(kRight, right);
}

QString ChosenOperator()
{
    try {
        if (rSysUser && !rSysUser->bof() && !rSysUser->eof())
            return rSysUser->value(QStringLiteral("Name")).toString();
    } catch (const engine::EngineError &) {
    }
    return QString();
}

bool OptionAllowed()
{
    QVariant pwd, right;
    try {
        if (!readOperator(ChosenOperator(), &pwd, &right))
            right = false; // an operator not found is refused as one without the right
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
        return false;
    }
    return modGlobe::HoldsRight(kRight, right);
}

} // namespace Maintenance
