/*
 * Gives the windows shared services: checking an operator's rights, writing the operation log and
 * turning failures into message boxes. The ReportError() overloads narrow the exception being
 * handled to a number and a description, which ErrorText() puts into words. CheckRight() and
 * WriteLog() work on the shared objects dbData, rSysUser and rLog and on the name in sOperator;
 * when the objects are not set, the right is refused and the log row is reported as not written.
 */
#include "modGlobe.h"

#include "Globals.h"
#include "Seams.h"

#include <QFile>
#include <QVariant>
#include <algorithm>
#include <new>

namespace modGlobe {

namespace {
const QString kDeveloperHint = QStringLiteral("如有问题，请与程序开发商联系!");
}

const QStringList &RightFields()
{
    static const QStringList fields{
        QStringLiteral("用户管理"), QStringLiteral("系统设置"), QStringLiteral("收费管理"), QStringLiteral("打印权限"),
        QStringLiteral("账务辅助"), QStringLiteral("修改数据"), QStringLiteral("月扣余额"), QStringLiteral("资料录入"),
    };
    return fields;
}

bool CheckRight(const QString &right)
{
    QVariant value;
    try {
        // The right's name becomes a column name in the SQL text, where a parameter cannot stand,
        // so it must first be one of RightFields(). An unknown name leaves the value invalid and
        // is refused below.
        if (RightFields().contains(right) && dbData) {
            // With a name in sOperator the right is read from the table at each check, so a change
            // there counts from the next check on; without one the current row of rSysUser
            // decides.
            if (!sOperator.isEmpty()) {
                auto rs = dbData->openRecordset(
                    QStringLiteral("SELECT %1 FROM SysUser WHERE Name = ?").arg(engine::quoteIdentifier(right)),
                    engine::RecordsetType::Snapshot, {sOperator});
                if (!rs->eof())
                    value = rs->value(0);
            } else if (rSysUser && !rSysUser->eof() && !rSysUser->bof()) {
                value = rSysUser->value(right);
            }
        }
    } catch (const engine::EngineError &e) {
        // A data file replaced under the program is no missing right: the operator is told what happened.
        if (e.number() == engine::ErrFileReplaced) {
            ReportError(e);
            return false;
        }
        // Other engine failures count as a missing right: the invalid value makes HoldsRight()
        // refuse.
        value = QVariant();
    }
    return HoldsRight(right, value);
}

bool HoldsRight(const QString &right, const QVariant &value)
{
    const QString refusal = QStringLiteral("对不起，您无'") + right + QStringLiteral("'权限!请通过管理员为您设置该权限!");
    // A Null or unread right is refused without the beep that a stored false gets.
    if (value.isNull() || !value.isValid()) {
        Seams::MsgBox(refusal, Seams::OkOnly, Seams::Critical);
        return false;
    }
    if (value.toBool())
        return true;
    Seams::beep();
    Seams::MsgBox(refusal, Seams::OkOnly, Seams::Critical);
    return false;
}

bool WriteLog(const QString &action, bool done)
{
    try {
        if (!rLog)
            engine::raise(engine::ErrObjectInvalid);
        // An add left open by an earlier failed update is reused and its fields are overwritten
        // below. An edit of an existing row is cancelled first, or the log values would land in
        // that row.
        if (rLog->editMode() != engine::dbEditAdd) {
            if (rLog->editMode() == engine::dbEditInProgress)
                rLog->cancelUpdate();
            rLog->addNew();
        }
        rLog->setValue(QStringLiteral("操作员"), sOperator);
        rLog->setValue(QStringLiteral("操作"), action);
        rLog->setValue(QStringLiteral("是否完成"), done);
        rLog->setValue(QStringLiteral("时间"), Seams::now());
        rLog->update();
        return true;
    } catch (const engine::EngineError &e) {
        ReportError(e);
        Seams::MsgBox(QStringLiteral("不能更新日志文件!"), Seams::OkOnly, Seams::Critical);
        return false;
    }
}

QString ErrorText(int number, const QString &description)
{
    switch (number) {
    // The empty text tells ReportError() to show nothing.
    case ErrWindowClosedWhileLoading: return QString();
    case 3017: return QStringLiteral("记录内容太多!");
    case 3021: return QStringLiteral("没有当前记录!");
    case 3022: return QStringLiteral("重复的记录,请检查原因!");
    case 3126: return QStringLiteral("数据库版本不同，请升级为最新的数据库。如有问题，请与技术支持商联系！");
    case 3420: return description + QStringLiteral("\n\n尝试退出系统后再重新启动收费系统继续操作！");
    case 3421: return QStringLiteral("由于数据类型不同或转换错误，导致更新数据失败!");
    default: return description + kDeveloperHint;
    }
}

void ReportError(int number, const QString &description)
{
    const QString text = ErrorText(number, description);
    if (text.isEmpty())
        return;
    Seams::MsgBox(text, Seams::OkOnly, Seams::Exclamation);
}

void ReportError(const engine::EngineError &error)
{
    ReportError(error.number(), error.description());
}

bool RowChangedElsewhere()
{
    // Gives an answer only inside a catch block; elsewhere there is no current exception and the
    // result is false. The rethrown exception is caught again here, so the caller's handler
    // carries on.
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    try {
        std::rethrow_exception(current);
    } catch (const engine::EngineError &e) {
        return e.number() == engine::ErrRowChanged;
    } catch (...) {
        return false;
    }
}

void ReportError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const engine::EngineError &e) {
        ReportError(e);
    } catch (const std::bad_alloc &) {
        // Must be caught ahead of its base std::exception, which would report it as ErrGeneral.
        ReportError(engine::ErrOutOfMemory, engine::describe(engine::ErrOutOfMemory));
    } catch (const std::exception &e) {
        ReportError(engine::ErrGeneral, engine::describe(e));
    } catch (...) {
        ReportError(engine::ErrGeneral, QStringLiteral("未知错误。"));
    }
}

void CancelPendingEdit(engine::Recordset *rs)
{
    // A failing cancel is dropped, so a catch block can call this without a second exception
    // escaping.
    try {
        if (rs && rs->editMode() != engine::dbEditNone)
            rs->cancelUpdate();
    } catch (...) {
    }
}

bool IsLetter(const QString &text)
{
    // Empty text raises error 5 instead of answering false, so callers must test for it or be
    // ready to catch.
    if (text.isEmpty())
        engine::raise(5, QStringLiteral("无效的过程调用或参数"));
    const QChar c = text.at(0).toUpper();
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool FileExists(const QString &path)
{
    // Tests by opening for reading, so a file that exists but cannot be opened counts as missing.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

bool IsWinNT()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

} // namespace modGlobe
