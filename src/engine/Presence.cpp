#include "Presence.h"

#include "Connection.h"
#include "Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// The engine keeps the page at 1 GiB free in every file and locks its first 512 bytes. The byte after them lies
// in that page for every page size the data files use (1024 and 4096), so no data is ever stored there.
constexpr qint64 kPresenceByte = 0x40000000 + 0x300;
constexpr int kRetryMs = 50;

std::function<void()> g_attemptHook;

// What a refused hold says: the others have the file open, they do not hold it for themselves.
[[noreturn]] void raiseOpenElsewhere()
{
    throw EngineError(ErrFileInUse, QStringLiteral("数据文件正被其他工作站或程序打开，不能独占使用。"));
}

} // namespace

void setPresenceAttemptHook(std::function<void()> hook)
{
    g_attemptHook = std::move(hook);
}

struct Presence
{
    int fd = -1;
    FileIdentity identity;
    bool writable = false;
    bool locked = false; // false on a file system that keeps no locks: then nothing is held
    QList<int> strays; // further descriptors of the same file met on the way, closed with this one
    ~Presence();
};

namespace {

using Key = QPair<quint64, quint64>;

QHash<Key, std::weak_ptr<Presence>> &presences()
{
    // Never destroyed: a data file still open when the program exits closes after every static object is gone.
    static auto *all = new QHash<Key, std::weak_ptr<Presence>>;
    return *all;
}

Key keyOf(const FileIdentity &id)
{
    return { id.device, id.inode };
}

std::shared_ptr<Presence> presenceFor(const FileIdentity &id)
{
    if (!id.valid)
        return nullptr;
    return presences().value(keyOf(id)).lock();
}

#ifdef Q_OS_UNIX

FileIdentity identityOfDescriptor(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return {};
    return { quint64(st.st_dev), quint64(st.st_ino), true };
}

// A lock of type on the presence byte, as the calls below set it or ask for it.
struct flock presenceLock(short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kPresenceByte;
    fl.l_len = 1;
    return fl;
}

// 0 when the lock is set, else the errno: EAGAIN (or EACCES) while another description holds a conflicting one.
int setLock(int fd, short type)
{
    struct flock fl = presenceLock(type);
#ifdef F_OFD_SETLK
    const int rc = ::fcntl(fd, F_OFD_SETLK, &fl);
#else
    const int rc = ::fcntl(fd, F_SETLK, &fl);
#endif
    return rc == 0 ? 0 : errno;
}

bool heldByAnother(int err)
{
    return err == EAGAIN || err == EACCES;
}

// Whether another open file description holds the presence byte (any lock on it), without taking it: for a
// descriptor that may only read, which cannot take the exclusive lock.
bool lockedByAnyone(int fd)
{
    struct flock fl = presenceLock(F_WRLCK);
#ifdef F_OFD_GETLK
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
#else
    if (::fcntl(fd, F_GETLK, &fl) != 0)
#endif
        return false;
    return fl.l_type != F_UNLCK;
}

bool isRegularFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

int openDescriptor(const QString &path, bool *writable)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    *writable = fd >= 0;
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

#endif

} // namespace

Presence::~Presence()
{
#ifdef Q_OS_UNIX
    presences().remove(keyOf(identity));
    for (int stray : std::as_const(strays))
        ::close(stray);
    if (fd >= 0)
        ::close(fd);
#endif
}

FileIdentity identityOf(const QString &path, bool *missing)
{
    if (missing)
        *missing = false;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return {};
    }
    return { quint64(st.st_dev), quint64(st.st_ino), true };
#else
    Q_UNUSED(path);
    return {};
#endif
}

FileIdentity identityOf(const Presence &presence)
{
    return presence.identity;
}

std::shared_ptr<Presence> holdPresence(const QString &path, int waitMs)
{
#ifdef Q_OS_UNIX
    if (auto known = presenceFor(identityOf(path)))
        return known;
    QElapsedTimer clock;
    clock.start();
    bool told = false;
    const auto waitOver = [&] {
        if (told)
            tellLockWait(false);
        told = false;
    };
    for (;;) {
        bool writable = false;
        const int fd = openDescriptor(path, &writable);
        if (fd < 0) {
            waitOver();
            return nullptr;
        }
        const FileIdentity id = identityOfDescriptor(fd);
        if (auto known = presenceFor(id)) {
            // Closing this descriptor now would end the engine's locks on the file this process holds.
            known->strays << fd;
            waitOver();
            return known;
        }
        if (g_attemptHook)
            g_attemptHook();
        const int err = setLock(fd, F_RDLCK);
        if (err == 0 || !heldByAnother(err)) {
            if (identityOf(path) != id) {
                ::close(fd); // replaced while this waited: the new file is the one to hold
                continue;
            }
            auto presence = std::make_shared<Presence>();
            presence->fd = fd;
            presence->identity = id;
            presence->writable = writable;
            presence->locked = err == 0;
            presences().insert(keyOf(id), presence);
            waitOver();
            return presence;
        }
        ::close(fd);
        const qint64 waited = clock.elapsed();
        if (waited >= waitMs) {
            waitOver();
            raise(ErrFileInUse);
        }
        if (!told && waited >= lockWaitNoticeMs()) {
            told = true;
            tellLockWait(true, LockWaitKind::WholeFile);
        } else if (told) {
            refreshLockWait();
        }
        QThread::msleep(ulong(std::min<qint64>(kRetryMs, waitMs - waited)));
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(waitMs);
    return nullptr;
#endif
}

ExclusiveUse::ExclusiveUse(const QString &path, const QString &password)
{
    hold(path, &password);
}

ExclusiveUse::ExclusiveUse(const QString &path)
{
    hold(path, nullptr);
}

void ExclusiveUse::hold(const QString &path, const QString *password)
{
#ifdef Q_OS_UNIX
    bool missing = false;
    const FileIdentity id = identityOf(path, &missing);
    // A pipe or a device is nobody's data, and opening one may wait for a writer that never comes.
    if (missing || !isRegularFile(path))
        return;
    std::shared_ptr<Presence> presence = presenceFor(id);
    if (!presence || !presence->writable) {
        // A presence of this process opened for reading cannot lock for writing: a writable descriptor joins it.
        bool writable = false;
        const int fd = openDescriptor(path, &writable);
        if (fd < 0 || !writable) {
            if (fd >= 0)
                ::close(fd);
            const QString why = readOnlyReasonFor(path);
            raise(ErrReadOnly,
                why.isEmpty() ? QStringLiteral("数据文件 '%1' 不能写入。").arg(QDir::toNativeSeparators(path)) : why);
        }
        if (presence) {
            // The shared lock moves to the writable descriptor first, so that the presence holds on when the
            // exclusive lock is refused. Left on the old one it would stand against the exclusive one: descriptions of
            // one process conflict too.
            setLock(fd, F_RDLCK);
            setLock(presence->fd, F_UNLCK);
            presence->strays << presence->fd;
            presence->fd = fd;
            presence->writable = true;
        } else {
            presence = std::make_shared<Presence>();
            presence->fd = fd;
            presence->identity = identityOfDescriptor(fd);
            presence->writable = true;
            presences().insert(keyOf(presence->identity), presence);
        }
    }
    const int err = setLock(presence->fd, F_WRLCK);
    if (heldByAnother(err))
        raiseOpenElsewhere();
    presence->locked = err == 0;
    m_presence = presence;
    if (!password)
        return;
    try {
        m_db = Database::open(path, *password, OpenMode::Exclusive);
    } catch (const EngineError &e) {
        if (e.number() == ErrLocked) {
            release();
            raiseOpenElsewhere(); // a program that keeps no presence holds a transaction on the file
        }
        m_db.reset(); // not a usable data file: only the presence guards it
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(password);
#endif
}

ExclusiveUse::~ExclusiveUse()
{
    release();
}

int ExclusiveUse::handle() const
{
    return m_presence ? m_presence->fd : -1;
}

FileIdentity ExclusiveUse::identity() const
{
    return m_presence ? m_presence->identity : FileIdentity();
}

void ExclusiveUse::release()
{
    if (m_db) {
        m_db->close();
        m_db.reset();
    }
    if (!m_presence)
        return;
#ifdef Q_OS_UNIX
    // Other opens of this process keep their shared presence; the last one out closes the descriptor.
    if (m_presence.use_count() > 1 && m_presence->locked)
        setLock(m_presence->fd, F_RDLCK);
#endif
    m_presence.reset();
}

bool openInThisProgram(const QString &path)
{
    return presenceFor(identityOf(path)) != nullptr;
}

std::unique_ptr<ExclusiveUse> holdForReplacement(const QString &path, const QString &password)
{
#ifdef Q_OS_UNIX
    if (!isRegularFile(path))
        return nullptr;
    if (openInThisProgram(path))
        raiseOpenElsewhere();
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), W_OK) != 0) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return nullptr;
        const bool held = lockedByAnyone(fd);
        ::close(fd);
        if (held)
            raiseOpenElsewhere();
        return nullptr;
    }
    return password.isEmpty() ? std::make_unique<ExclusiveUse>(path) : std::make_unique<ExclusiveUse>(path, password);
#else
    Q_UNUSED(path);
    Q_UNUSED(password);
    return nullptr;
#endif
}

} // namespace engine
