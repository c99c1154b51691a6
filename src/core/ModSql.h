#pragma once

#include <QString>
#include <functional>

namespace engine {
class EngineError;
}

namespace ModSql {

// Opens the data file at sDataPath with its standing recordsets and upgrades the schema when needed.
// Failures to create the workspace or to open the file itself are thrown (engine::EngineError) so that the
// caller can show them with its own question; a later failure is reported and the result is false.
bool OpenDataBase();

// Adds the fields of schema 2.3 when System has no Ver. All or nothing: Ver is written last in the same
// transaction, so a failure leaves the file as it was and the next open tries again. Throws on failure.
void UpgradeDataBase();

// Runs before the upgrade's first message, so that the splash window can get out of its way.
void SetBeforeUpgradeMessage(std::function<void()> hook);

// Puts rSysUser back on the named operator's row; false when there is no such operator, also when another
// workstation deleted the row since it was read (OperatorRowGone). Any other error (a file that cannot be read) is
// thrown.
bool PositionOperator(const QString &name);
// Writes one field of operator name (rSysUser), found and written in one transaction, so that a row id another
// workstation handed to a newcomer meanwhile is never written; false, with nothing written, when he is gone.
bool UpdateOperator(const QString &name, const QString &field, const QVariant &value);

// True when e says that the operator's row read earlier is gone: another workstation deleted it meanwhile. A save
// into the row says so as well as a positioning.
bool OperatorRowGone(const engine::EngineError &e);

} // namespace ModSql
