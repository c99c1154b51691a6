#pragma once

#include "core/Money.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

namespace subscribers {

// Field name and value as the subscriber form hands them over, in the table's field order.
using FieldValues = QList<std::pair<QString, QVariant>>;

// The fields of 用户资料 that a payment or the monthly deduction writes. Another workstation taking a payment leaves
// the subscriber the one a window read: a save that checks the row as read lets these differ.
QStringList FieldsPaymentsChange();

// What registering, editing, finding and deleting subscribers does to the data file, apart from any window.
// The form keeps its own dynaset on 用户资料 and passes it in; everything else is read fresh from the file so
// that two workstations see each other's work.
class SubscriberStore
{
public:
    explicit SubscriberStore(std::shared_ptr<engine::Database> db);

    std::shared_ptr<engine::Database> database() const { return m_db; }

    // Dynaset on 用户资料 in stored order.
    std::shared_ptr<engine::Recordset> openSubscribers() const;

    // A subscriber holds a number that reads as this one (blanks around it, width and letter case aside).
    bool numberExists(const QString &number) const;

    // Serial the next new subscriber is proposed with (System.liushuihao as the file holds it now).
    qint64 currentSerial() const;
    // Raises the serial by one in the file itself, in one statement of its own transaction, and returns the
    // new value. Two workstations saving at once never both keep the same serial.
    qint64 raiseSerial();

    enum class SaveResult { Saved, Duplicate };
    // Both saves store the number without the blanks around it.
    // Writes the pending new row of rs: its opening balance, a duplicate test on the number, then the serial
    // raised and the row written in one transaction. A duplicate found by the test shows "用户编号重复！" and
    // leaves the addition pending. A duplicate key while writing shows "重复的编号或编号!" and runs the whole
    // block once more. Any other failure, and a second failed run, is thrown with neither the serial nor the row
    // written and the addition still pending.
    SaveResult saveNew(engine::Recordset &rs, const FieldValues &values, const Money &balance);

    // Writes the values over the current row. A number changed to one another subscriber holds shows
    // "用户编号重复！" and leaves the edit pending. A changed number is carried into 工程申请 and 收费资料 in the
    // same transaction. Throws on failure; the file is then unchanged and the edit still pending, except when
    // another workstation changed or deleted the row since the form showed it (ErrRowChanged): then no edit is
    // pending and rs holds the row as it is now.
    SaveResult saveEdit(engine::Recordset &rs, const FieldValues &values);

    // Deletes the current subscriber of rs with its work orders (工程申请) and charge records (收费资料), all
    // in one transaction: on failure nothing is deleted and the error is thrown. Afterwards rs stands on the next
    // row, on the first row when the deleted one was the last, or on nothing when the table is empty. A row
    // changed or deleted elsewhere since it was shown is not deleted (ErrRowChanged); rs holds it as it is now.
    void deleteCurrent(engine::Recordset &rs);

    // Makes the first row with that number (or name) current; when there is none rs stays where it was. A number
    // is found by any form that reads as it (blanks around it, full-width forms, letter case), as the twin check
    // compares them.
    bool findByNumber(engine::Recordset &rs, const QString &number) const;
    bool findByName(engine::Recordset &rs, const QString &name) const;

    // Runs after the duplicate test, just before the serial and the row are written; lets a test play the other
    // workstation.
    std::function<void()> beforeWrite;

private:
    bool findFirst(engine::Recordset &rs, const QString &field, const QString &value) const;
    void refreshStandingSystem() const;
    qint64 bumpSerial();

    std::shared_ptr<engine::Database> m_db;
};

} // namespace subscribers
