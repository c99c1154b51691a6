/*
 * Opens the data file, publishes its workspace, database and standing recordsets as shared
 * globals, and adds missing schema fields before reporting success. The operator functions then
 * work on the shared rSysUser, so a search by name also moves the row other code sees as current.
 * An engine error meaning that the row is gone becomes false, while other errors travel on to the
 * caller.
 */
#include "ModSql.h"

#include "Globals.h"
#include "Seams.h"
#include "Settings.h"
#include "modGlobe.h"

#include <functional>

namespace ModSql {

namespace {
std::function<void()> g_beforeUpgradeMessage;
}

void SetBeforeUpgradeMessage(std::function<void()> hook)
{
    g_beforeUpgradeMessage = std::move(hook);
}

bool OpenDataBase()
{
    // Each open builds everything anew; what an earlier open left is dropped first.
    CloseDataFile();
    auto ws = std::make_shared<engine::Workspace>(QStringLiteral("W1"));
    // Held in locals until the file has opened, so a throw here never leaves wsData set without
    // dbData.
    auto db = ws->openDatabase(sDataPath, databasePassword()); // failures reach the caller
    wsData = ws;
    dbData = db;
    try {
        rSysUser = dbData->openRecordset(QStringLiteral("SysUser"), engine::RecordsetType::Dynaset);
        rLog = dbData->openRecordset(QStringLiteral("上机日志"), engine::RecordsetType::Dynaset);
        rPrintSetup = dbData->openRecordset(QStringLiteral("PrintSetup"), engine::RecordsetType::Dynaset);
        rSystem = dbData->openRecordset(QStringLiteral("System"), engine::RecordsetType::Table);
        UpgradeDataBase();
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

void UpgradeDataBase()
{
    // The presence of the field Ver decides, not its value.
    if (dbData->hasField(QStringLiteral("System"), QStringLiteral("Ver")))
        return;
    if (g_beforeUpgradeMessage)
        g_beforeUpgradeMessage();
    Seams::MsgBox(QStringLiteral("检测到您的数据库非2.3以上版本,系统稍候升级您的数据库。请在此时关闭所有打开数据的程序。 "
                                 "如果以后出现错误：请手动升级您的系统数据库!"),
                  Seams::OkOnly, Seams::Exclamation);
    // Released so that this recordset is not open on System while the table gains a field; the one
    // opened after the commit knows Ver.
    rSystem.reset();
    {
        // All or nothing: Ver comes last, so an interrupted upgrade is simply run again at the next open.
        engine::Transaction tx(*dbData);
        // Each field is tested by itself, so a table that already has one gets only the other.
        for (const QString &field : {QStringLiteral("用户类型"), QStringLiteral("新用户类型")})
            if (!dbData->hasField(QStringLiteral("工程申请"), field))
                dbData->appendTextField(QStringLiteral("工程申请"), field, 35);
        dbData->appendTextField(QStringLiteral("System"), QStringLiteral("Ver"), 35);
        dbData->execute(QStringLiteral("UPDATE System SET Ver = ?"), {QStringLiteral("2.3")});
        tx.commit();
    }
    rSystem = dbData->openRecordset(QStringLiteral("System"), engine::RecordsetType::Table);
    Seams::MsgBox(QStringLiteral("成功升级数据！"), Seams::OkOnly, Seams::Information);
}

bool PositionOperator(const QString &name)
{
    if (!rSysUser)
        return false;
    try {
        rSysUser->findFirst(QStringLiteral("Name"), name);
    } catch (const engine::EngineError &e) {
        if (OperatorRowGone(e))
            return false;
        throw;
    }
    return !rSysUser->noMatch();
}

bool UpdateOperator(const QString &name, const QString &field, const QVariant &value)
{
    engine::Transaction tx(*dbData);
    // Returning here leaves tx uncommitted. On success rSysUser stays on the operator's row.
    if (!PositionOperator(name))
        return false;
    rSysUser->edit();
    rSysUser->setValue(field, value);
    rSysUser->update();
    tx.commit();
    return true;
}

bool OperatorRowGone(const engine::EngineError &e)
{
    return e.number() == engine::ErrRecordDeleted || e.number() == engine::ErrNoCurrentRecord;
}

} // namespace ModSql
