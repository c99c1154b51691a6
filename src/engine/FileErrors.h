#pragma once

#include <QFileDevice>
#include <QString>

namespace engine {

// Why reading or writing the file at path failed, in the operator's language (Qt's own errorString is the system's
// English text), as a clause without its closing full stop. err is the system's error number right after the failed
// call, 0 when it is not known; the file's own error kind stands in for it then.
QString fileErrorText(
    const QString &path, int err, bool writing, QFileDevice::FileError kind = QFileDevice::UnspecifiedError);

} // namespace engine
