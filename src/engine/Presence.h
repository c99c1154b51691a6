#pragma once

// Every program that has a data file open holds a presence on it: a shared lock on a byte of the file that the
// database engine never reads, writes or locks itself (inside the page that it keeps free for its own locks). A
// program that replaces the file (a restore, a compaction) takes that byte exclusively first, and so knows that
// nobody else has the file open. The locks belong to an open file description, not to the process, so closing
// another descriptor of the same file never drops them; one descriptor per file serves every open of this
// process, and it is closed only after the engine's own connections to the file are closed, so that the engine's
// process-owned locks are never dropped by it either.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace engine {

class Database;

// Why the file at path can only be read (the file itself, or its folder, in which the engine writes its journal),
// in the operator's words; empty when nothing stands in the way of writing.
QString readOnlyReasonFor(const QString &path);

// Where a file stands on its disk. Two names with the same identity are one file; a file replaced under its
// name has a new identity.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;
    bool operator==(const FileIdentity &other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// The identity of the file the name stands for now; invalid when it cannot be read (*missing: there is no such
// file).
FileIdentity identityOf(const QString &path, bool *missing = nullptr);

struct Presence;

// Internal to the engine: this process's presence on the file at path, shared by all its opens of that file.
// Waits up to waitMs while another program holds the file exclusively, then fails with ErrFileInUse. Null when
// the file cannot be opened at all (the engine's own open then tells why).
std::shared_ptr<Presence> holdPresence(const QString &path, int waitMs);
// Tests: called each time an open has the file's descriptor and is about to ask for its presence on it, so that a
// test can replace the file at that very moment.
void setPresenceAttemptHook(std::function<void()> hook);
FileIdentity identityOf(const Presence &presence);

// The data file for this program alone, for as long as the object lives: no other program has it open, and none
// can open it until it is released. Taken before a file is replaced and kept until the replacement is done.
class ExclusiveUse
{
public:
    // Fails with ErrFileInUse when another program has the file open (or holds a transaction on it), with
    // ErrReadOnly when the file may not be written. A file that is missing is held as it is: there is nothing
    // anybody could lose.
    ExclusiveUse(const QString &path, const QString &password);
    // The presence alone, without opening the file in the engine: for a file about to be written over that need
    // not be a data file (a document's output). Whoever has it open as a data file keeps it from being held all the
    // same.
    explicit ExclusiveUse(const QString &path);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;

    // The file opened exclusively by the engine, holding the engine's own lock as well (programs that know nothing
    // of the presence are kept out too); null when the file does not open as a data file (a damaged one).
    std::shared_ptr<Database> database() const { return m_db; }
    // A descriptor of the file for reading a copy of it while it is held: a descriptor opened and closed for the
    // copy would end the engine's own locks on the file when it closes. -1 when the file is missing.
    int handle() const;
    // The file held, as it stands on its disk (invalid when nothing is held): the file the name stood for when the
    // hold was taken, whatever the name stands for since.
    FileIdentity identity() const;
    // Ends the hold (the engine's connection first); the object may then go.
    void release();

private:
    void hold(const QString &path, const QString *password);

    std::shared_ptr<Presence> m_presence;
    std::shared_ptr<Database> m_db;
};

// True while this program itself has the file open (as its data file, or in any other open of the engine).
bool openInThisProgram(const QString &path);

// A file about to be replaced or written over (a backup, a copy, a compaction's output, a document), whatever its
// name, held for this program alone until that is done. Fails with ErrFileInUse while any program has it open,
// this one included; holds nothing (null) when there is no such file, or when it is no regular file (a folder, a
// pipe: nobody's data). A file this user may not write is only looked at: the rename that replaces it does not
// write it, and whoever has it open is told all the same. With the database password the engine's own lock is
// taken as well, which keeps out programs that hold the file in a transaction without a presence.
std::unique_ptr<ExclusiveUse> holdForReplacement(const QString &path, const QString &password = QString());

} // namespace engine
