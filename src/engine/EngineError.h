#pragma once

#include <QString>
#include <stdexcept>

namespace engine {

// The error numbers callers act on keep the numbers counter staff and older code know them by.
enum ErrorNumber : int {
    ErrFieldTooLong = 3017,
    ErrNoCurrentRecord = 3021,
    ErrDuplicateKey = 3022,
    ErrFileNotFound = 3024,
    ErrReadOnly = 3027,
    ErrBadPassword = 3031,
    ErrSyntax = 3075,
    ErrTableNotFound = 3078,
    ErrUpdateWithoutEdit = 3020,
    ErrVersion = 3126,
    ErrRecordDeleted = 3167,
    ErrTargetExists = 3204,
    ErrLocked = 3260,
    ErrItemNotFound = 3265,
    ErrCorrupt = 3343,
    ErrObjectInvalid = 3420,
    ErrTypeConversion = 3421,
    ErrDiskFull = 3026,
    ErrOutOfMemory = 3035,
    ErrDiskIo = 3043,
    ErrNullValue = 3314,
    ErrConstraint = 3317,
    ErrInterrupted = 3059,
    ErrTransactionLost = 3246,
    ErrFileInUse = 3045, // another program holds the file for itself
    ErrFileReplaced = 3197, // the file was replaced under its name since it was opened
    // A row read earlier is no longer in the file as it was read (another workstation changed or deleted it, or its
    // row id now belongs to another row): nothing was written.
    ErrRowChanged = 3218,
    ErrGeneral = 3000,
};

class EngineError : public std::runtime_error
{
public:
    EngineError(int number, const QString &description);

    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Raises the error with the engine's own description for that number; detail is appended where it helps.
[[noreturn]] void raise(int number, const QString &detail = QString());
QString describe(int number);
// The Chinese text an operator may read for any failure: the engine's own description, or for a library's failure
// (whose text is English) the description of its kind.
QString describe(const std::exception &failure);

} // namespace engine
