/*
 * Turns error numbers and caught exceptions into the Chinese text an operator reads, and throws
 * the engine's own errors. raise looks the number up with describe(int), adds the detail and
 * throws an EngineError that carries both number and text. Where the failure is caught,
 * describe(const std::exception &) hands that text back unchanged and falls back on the same table
 * for failures of other kinds. No state is kept, so the calls need no order.
 */
#include "EngineError.h"

#include <algorithm>
#include <new>

namespace engine {

// The base class gets the text as UTF-8, which is why describe(const std::exception &) decodes
// what() with fromUtf8; the QString kept beside it spares an EngineError that round trip.
EngineError::EngineError(int number, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
{
}

QString describe(const std::exception &failure)
{
    if (const auto *engineError = dynamic_cast<const EngineError *>(&failure))
        return engineError->description();
    // Tested before what() is read: an English what() would end as the general failure below and
    // hide that memory ran out.
    if (dynamic_cast<const std::bad_alloc *>(&failure))
        return describe(ErrOutOfMemory);
    // The program's own failures carry Chinese texts; a library's English text is replaced by ours.
    const QString text = QString::fromUtf8(failure.what());
    // One ASCII letter anywhere discards the text; digits and punctuation do not count, so "错误 12"
    // is kept while "错误 E12" becomes the ErrGeneral text.
    const bool latin = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; });
    return latin || text.isEmpty() ? describe(ErrGeneral) : text;
}

QString describe(int number)
{
    switch (number) {
    case ErrFieldTooLong: return QStringLiteral("字段太小，不能接受所要添加的数据的数量。");
    case ErrUpdateWithoutEdit: return QStringLiteral("没有 AddNew 或 Edit 的 Update 或 CancelUpdate。");
    case ErrNoCurrentRecord: return QStringLiteral("无当前记录。");
    case ErrDuplicateKey:
        return QStringLiteral("由于将在索引、主关键字或关系中创建重复的值，请求对表的改变没有成功。");
    case ErrFileNotFound: return QStringLiteral("找不到文件");
    case ErrReadOnly: return QStringLiteral("不能更新。数据库或对象为只读。");
    case ErrBadPassword: return QStringLiteral("密码无效，或该文件不是本系统的数据文件。");
    case ErrSyntax: return QStringLiteral("查询表达式中语法错误。");
    case ErrTableNotFound: return QStringLiteral("找不到输入表或查询");
    case ErrVersion: return QStringLiteral("数据库版本不同。");
    case ErrRecordDeleted: return QStringLiteral("记录已删除。");
    case ErrTargetExists: return QStringLiteral("数据库已存在。");
    case ErrLocked: return QStringLiteral("数据正被其他工作站使用，等待超时，本次操作没有保存。");
    case ErrItemNotFound: return QStringLiteral("在此集合中找不到项目。");
    case ErrCorrupt: return QStringLiteral("数据文件已损坏或不是可识别的数据文件。");
    case ErrObjectInvalid: return QStringLiteral("对象无效或不再被设置。");
    case ErrTypeConversion: return QStringLiteral("数据类型转换错误。");
    case ErrDiskFull: return QStringLiteral("磁盘空间不足，数据没有写入数据文件。");
    case ErrOutOfMemory: return QStringLiteral("系统内存不足，操作没有完成。");
    case ErrDiskIo: return QStringLiteral("读写数据文件时出错（磁盘或网络错误）。");
    case ErrNullValue: return QStringLiteral("必填的字段没有值，记录没有保存。");
    case ErrConstraint: return QStringLiteral("数据不符合数据表的规则，记录没有保存。");
    case ErrInterrupted: return QStringLiteral("操作被中断。");
    case ErrTransactionLost:
        return QStringLiteral("数据库已自动撤销了本次事务中的全部修改，事务中的操作不能继续，只能撤销。");
    // What the program can tell is only that the file is held for one program alone, or that the name no longer
    // stands for the file it opened: who did it, and why, it cannot know.
    case ErrFileInUse:
        return QStringLiteral("数据文件正被其他工作站或程序独占使用，暂时不能打开。请稍后再试。");
    case ErrFileReplaced:
        return QStringLiteral("本工作站打开数据文件之后，该文件已被替换、移走或删除，本工作站打开的仍是原来的文件，"
                              "此后的修改不会保存，显示的数据也可能已经过时。请退出系统后重新启动。");
    case ErrRowChanged:
        return QStringLiteral("该记录在读出之后已被其他工作站修改或删除，本次操作没有保存。");
    // ErrGeneral has no case of its own and ends here, as does any unlisted number.
    default: return QStringLiteral("数据库操作失败。");
    }
}

void raise(int number, const QString &detail)
{
    QString text = describe(number);
    // ErrFileNotFound with the detail a.db reads "找不到文件 a.db"; the number stays the same.
    if (!detail.isEmpty())
        text += QStringLiteral(" ") + detail;
    throw EngineError(number, text);
}

} // namespace engine
