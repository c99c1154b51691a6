/*
 * Picks one Chinese clause for a failed read or write by testing the causes in turn, the first
 * match winning. The system's error number decides, together with a look at whether the path is a
 * folder; Qt's error kind counts only when that number is 0.
 */
#include "FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <system_error>

namespace engine {

QString fileErrorText(const QString &path, int err, bool writing, QFileDevice::FileError kind)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString doing = writing ? QStringLiteral("写入") : QStringLiteral("读取");
    const std::error_code ec(err, std::generic_category());
    // Qt refuses a folder itself, without a system error number.
    if (ec == std::errc::is_a_directory || QFileInfo(path).isDir())
        return QStringLiteral("'%1' 是一个文件夹").arg(shown);
    // Writing names the folder, reading the file itself. With err set the kind is ignored: EIO
    // with PermissionsError goes on to the disk error text.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted
        || (!err && kind == QFileDevice::PermissionsError))
        return writing ? QStringLiteral("没有在文件夹 '%1' 中写入文件的权限").arg(folder)
                       : QStringLiteral("没有读取文件 '%1' 的权限").arg(shown);
    if (ec == std::errc::read_only_file_system)
        return QStringLiteral("文件夹 '%1' 所在的磁盘是只读的").arg(folder);
    if (ec == std::errc::no_space_on_device || (!err && kind == QFileDevice::ResourceError))
        return QStringLiteral("文件夹 '%1' 所在的磁盘空间不足").arg(folder);
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return QStringLiteral("文件或文件夹已不存在：'%1'").arg(shown);
    if (ec == std::errc::io_error)
        return QStringLiteral("%1文件 '%2' 时磁盘报告读写错误").arg(doing, shown);
    // The code shown is err, or Qt's kind when err is 0: ReadError then shows as 1.
    return QStringLiteral("%1文件 '%2' 时出错（代码 %3）").arg(doing, shown).arg(err ? err : int(kind));
}

} // namespace engine
