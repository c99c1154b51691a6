#include "FileCopy.h"

#include "ProgressDisplay.h"
#include "engine/FileErrors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace FileCopy {

namespace {

ProgressHook g_hook;
constexpr qint64 kBlock = 256 * 1024;

Outcome fail(const QString &why)
{
    return Outcome { Result::Failed, why };
}

Outcome readFailed(const QFile &in, const QString &source, int err)
{
    return fail(engine::fileErrorText(source, err, false, in.error()) + QStringLiteral("。"));
}

// A write that failed: a full disk is told apart, so that the operator is not left thinking the copy was stopped.
Outcome writeFailed(const QFile &out, const QString &target, int err)
{
    Outcome outcome = fail(engine::fileErrorText(target, err, true, out.error()) + QStringLiteral("。"));
#ifdef Q_OS_UNIX
    outcome.diskFull = err == ENOSPC || err == EDQUOT;
#endif
    outcome.diskFull = outcome.diskFull || out.error() == QFileDevice::ResourceError;
    return outcome;
}

std::filesystem::path fsPath(const QString &p)
{
    return std::filesystem::path(QDir::toNativeSeparators(p).toStdWString());
}

// Data must be on the disk before the rename makes it the file others read.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

} // namespace

void setProgressHook(ProgressHook hook)
{
    g_hook = std::move(hook);
}

namespace {

Outcome copyFrom(
    QFile &in, const QString &source, const QString &target, const QString &title, ProgressDisplay *progress)
{
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("目标文件已存在: ") + QDir::toNativeSeparators(target));
    QFile out(target);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return writeFailed(out, target, errno);

    const qint64 total = in.size();
    if (progress)
        progress->begin(title, QFileInfo(source).fileName());

    Outcome outcome { Result::Done, QString() };
    QByteArray block;
    qint64 done = 0;
    while (true) {
        errno = 0;
        block = in.read(kBlock);
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                outcome = readFailed(in, source, errno);
            break;
        }
        errno = 0;
        if (out.write(block) != block.size()) {
            outcome = writeFailed(out, target, errno);
            break;
        }
        done += block.size();
        // Percent steps keep the share inside int for any file size.
        const bool stopped = progress && !progress->advance(total > 0 ? int(done * 100 / total) : 100);
        if (stopped || (g_hook && !g_hook(done, total))) {
            outcome = Outcome { Result::Cancelled, QString() };
            break;
        }
    }
    if (outcome.ok() && done != total)
        outcome = fail(QStringLiteral("源文件在复制中改变了大小"));
    errno = 0;
    if (outcome.ok() && !syncToDisk(out))
        outcome = writeFailed(out, target, errno);
    out.close();
    if (progress)
        progress->end();
    if (!outcome.ok())
        QFile::remove(target);
    return outcome;
}

} // namespace

Outcome copyFile(const QString &source, const QString &target, const QString &title, ProgressDisplay *progress)
{
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return readFailed(in, source, errno);
    return copyFrom(in, source, target, title, progress);
}

Outcome copyFile(
    int sourceHandle, const QString &sourceName, const QString &target, const QString &title, ProgressDisplay *progress)
{
    QFile in;
    errno = 0;
    if (!in.open(sourceHandle, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !in.seek(0))
        return readFailed(in, sourceName, errno);
    return copyFrom(in, sourceName, target, title, progress);
}

namespace {

// Why a move failed, told from the system's error number.
QString whyNotReplaced(const std::error_code &ec, const QString &target, bool *inUse)
{
    const QString shown = QDir::toNativeSeparators(target);
    const QString folder = QDir::toNativeSeparators(QFileInfo(target).absolutePath());
    if (ec == std::errc::is_a_directory || ec == std::errc::directory_not_empty || ec == std::errc::file_exists
        || QFileInfo(target).isDir())
        return QStringLiteral("'%1' 是一个文件夹，不能用文件替换它。").arg(shown);
    if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy) {
        *inUse = true;
        return QStringLiteral("文件 '%1' 正被其它程序使用。").arg(shown);
    }
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QStringLiteral("没有在文件夹 '%1' 中写入或替换文件的权限。").arg(folder);
    if (ec == std::errc::read_only_file_system)
        return QStringLiteral("文件夹 '%1' 所在的磁盘是只读的。").arg(folder);
    if (ec == std::errc::no_space_on_device)
        return QStringLiteral("文件夹 '%1' 所在的磁盘空间不足。").arg(folder);
    if (ec == std::errc::no_such_file_or_directory)
        return QStringLiteral("文件或文件夹已不存在：'%1'。").arg(shown);
    if (ec == std::errc::cross_device_link)
        return QStringLiteral("临时文件与 '%1' 不在同一个磁盘上。").arg(shown);
    return QStringLiteral("替换文件 '%1' 时文件系统报告错误（代码 %2）。").arg(shown).arg(ec.value());
}

} // namespace

bool replaceFile(const QString &source, const QString &target, QString *error, bool *inUse)
{
    if (inUse)
        *inUse = false;
    std::error_code ec;
    std::filesystem::rename(fsPath(source), fsPath(target), ec);
    if (ec) {
        bool busy = false;
        const QString why = whyNotReplaced(ec, target, &busy);
        if (error)
            *error = why;
        if (inUse)
            *inUse = busy;
    }
    return !ec;
}

namespace {

QString g_hostForTests;

// The workstation in a temporary's name: its host, told apart from every other host.
QString hostTag()
{
    static const QString machine = tagOfHost(QSysInfo::machineHostName());
    return g_hostForTests.isEmpty() ? machine : tagOfHost(g_hostForTests);
}

bool processRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid == qint64(::getpid()))
        return false; // nothing of this program writes a temporary while it looks for leftovers
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

} // namespace

QString tagOfHost(const QString &host)
{
    // "_" followed by two hex digits spells out one byte, an underscore included, so no two host names share a
    // mark; a mark never holds "__".
    QString tag;
    for (const char c : host.toUtf8()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            tag += QLatin1Char(c);
        else
            tag += QStringLiteral("_%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (tag.isEmpty())
        return QStringLiteral("host");
    // A file name has room for a few hundred bytes: a long mark keeps its beginning and a digest of the whole.
    constexpr int kLongest = 64;
    if (tag.size() > kLongest) {
        const QByteArray digest = QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha256).toHex();
        tag = tag.left(kLongest - 26) + QStringLiteral("__") + QString::fromLatin1(digest.left(24));
    }
    return tag;
}

void setHostNameForTests(const QString &host)
{
    g_hostForTests = host;
}

bool moveToNewName(const QString &source, const QString &target, QString *error)
{
#ifdef Q_OS_LINUX
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot rename without replacing: a second name, then the first one dropped.
        rc = ::link(from.constData(), to.constData());
        if (rc == 0)
            ::unlink(from.constData());
    }
    if (rc == 0)
        return true;
    const std::error_code ec(errno, std::generic_category());
    bool inUse = false;
    const QString why = ec == std::errc::file_exists
        ? QStringLiteral("文件 '%1' 已存在。").arg(QDir::toNativeSeparators(target))
        : whyNotReplaced(ec, target, &inUse);
    if (error)
        *error = why;
    return false;
#else
    QFile file(source);
    if (file.rename(target))
        return true;
    if (error)
        *error = file.errorString();
    return false;
#endif
}

QString tempNameBeside(const QString &target)
{
    // The name tells which workstation and which run of the program wrote it, so that the next start can tell
    // a leftover from a copy still being written.
    const QFileInfo fi(target);
    QString name;
    do {
        name = fi.absolutePath() + QLatin1String("/~") + fi.fileName() + QLatin1Char('.') + hostTag() + QLatin1Char('-')
            + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.')
            + QUuid::createUuid().toString(QUuid::Id128).left(12) + QLatin1String(".tmp");
    } while (QFileInfo::exists(name));
    return name;
}

namespace {

// A temporary written beside a target: who wrote it, as its name says.
struct Temporary
{
    QString path;
    QString host; // empty for a name from an earlier version, which named no owner
    qint64 pid = 0;
};

QList<Temporary> temporariesBeside(const QString &target)
{
    const QFileInfo fi(target);
    const QDir folder(fi.absolutePath());
    const QString prefix = QLatin1Char('~') + fi.fileName() + QLatin1Char('.');
    static const QRegularExpression owned(QStringLiteral("^(\\w+)-(\\d+)\\.[0-9a-f]{12}\\.tmp$"));
    static const QRegularExpression ownerless(QStringLiteral("^[0-9a-f]{12}\\.tmp$"));
    QList<Temporary> found;
    // The names are compared as they are spelt: a data file's name may hold *, ? or [, and letters in another case
    // name another file.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!name.startsWith(prefix, Qt::CaseSensitive))
            continue;
        QString rest = name.mid(prefix.size());
        for (const char *suffix : { "-journal", "-wal", "-shm" })
            if (rest.endsWith(QLatin1String(suffix)))
                rest.chop(int(qstrlen(suffix)));
        if (const auto m = owned.match(rest); m.hasMatch())
            found.append({ folder.filePath(name), m.captured(1), m.captured(2).toLongLong() });
        else if (ownerless.match(rest).hasMatch())
            found.append({ folder.filePath(name), QString(), 0 });
    }
    return found;
}

} // namespace

QStringList removeLeftoverTemporaries(const QString &target)
{
    QStringList removed;
    for (const Temporary &t : temporariesBeside(target)) {
        bool leftover = false;
        if (!t.host.isEmpty()) {
            // Another workstation's temporary may still be written: that workstation removes it itself.
            leftover = t.host == hostTag() && !processRuns(t.pid);
        } else {
            // Written by an earlier version, which named no owner: no copy runs for a day.
            const QDateTime changed = QFileInfo(t.path).lastModified();
            leftover = changed.isValid() && changed.secsTo(QDateTime::currentDateTime()) > 24 * 3600;
        }
        if (leftover && QFile::remove(t.path))
            removed << t.path;
    }
    return removed;
}

bool ownTemporariesBeside(const QString &target)
{
    const QList<Temporary> all = temporariesBeside(target);
    return std::any_of(all.begin(), all.end(), [](const Temporary &t) { return t.host == hostTag(); });
}

} // namespace FileCopy
