#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

namespace engine {
class EngineError;
class Recordset;
}

namespace modGlobe {

// The eight Boolean rights of an operator, in the order of the operators window.
const QStringList &RightFields();

// True when the logged-in operator holds the right; otherwise beeps (only when the right is False) and refuses.
// The right is read from the operator's own SysUser row, found by sOperator; before any login, from the row
// rSysUser stands on.
bool CheckRight(const QString &right);
// The verdict of CheckRight on the value of a right as read: true when set; otherwise the refusal, with a beep only
// for a right set to No.
bool HoldsRight(const QString &right, const QVariant &value);

// Appends a row to 上机日志; on failure reports it, shows "不能更新日志文件!" and returns false.
bool WriteLog(const QString &action, bool done = true);

// Shows an error as counter staff know it. Call it inside a catch block, or hand over number and description.
void ReportError();
void ReportError(const engine::EngineError &error);
void ReportError(int number, const QString &description);
// Inside a catch block: the failure is the engine's refusal to write a row that another workstation changed or
// deleted since it was read (a form then says so in its own words).
bool RowChangedElsewhere();
// The text ReportError shows for a number and description; empty for 364, which shows nothing.
QString ErrorText(int number, const QString &description);

// Error number of a window closed during its own loading; never shown.
constexpr int ErrWindowClosedWhileLoading = 364;

// Cancels a pending new row or edit of rs; errors are ignored.
void CancelPendingEdit(engine::Recordset *rs);

// True when the first character, in upper case, is a Latin letter A to Z. Throws for an empty text.
bool IsLetter(const QString &text);
// True when the file can be opened for reading.
bool FileExists(const QString &path);
// True on the Windows NT family (every Windows this program runs on); false elsewhere.
bool IsWinNT();

} // namespace modGlobe
