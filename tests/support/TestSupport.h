#pragma once

#include "core/Seams.h"
#include "engine/Database.h"

#include <QDateTime>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What every test program shares, without a widget: the widget tests' helpers are in DesktopTestSupport.h.
namespace testsupport {

// The common start of every test program once its application exists: the program's names, the settings in the
// temporary folder, then every test. Returns the exit code.
int runAllTests(int argc, char **argv);

// The temporary folder of this test program (settings live under it too).
QString tempFolder();
// A fresh folder under tempFolder() for one test.
QString newTempDir();
// Writes a new delivered data file (optionally as before schema 2.3) into a fresh folder; returns its path.
QString makeTestDataFile(bool legacy = false, const QString &fileName = QStringLiteral("kardu.dat"));
// The engine error number f raises; 0 when it raises none.
int engineErrorOf(const std::function<void()> &f);
// A data file (kardu.dat in a fresh folder) as a writer killed in the middle of a transaction leaves it: part of
// the change in the file, the journal that undoes it beside it. Empty when it could not be made.
QString makeCrashedWriterFile();
// An empty file named kardu.dat in a fresh folder.
QString makeEmptyFile();
// Opens path as the program's data file (sDataPath + ModSql::OpenDataBase); false when it failed.
bool openAsDataFile(const QString &path);
// Clears every setting of the test program.
void clearSettings();
// Lets the file grow by at most extraPages pages from now on, as a disk that fills up would
// (PRAGMA max_page_count on this connection).
void limitFileGrowth(engine::Database &db, int extraPages);

// A second workstation in a process of its own: this test program run with only the child body
// ChildProcess.<body>, its environment extended by env. The body holds what it should, calls readyAndWait(), and
// lets go when the parent calls finish().
class SecondProcess
{
public:
    // inChild runs in the child before the program starts (to give up root's rights, say).
    SecondProcess(
        const QString &body, const QList<std::pair<QString, QString>> &env, const std::function<void()> &inChild = {});
    ~SecondProcess();
    bool waitUntilReady(); // true once the body said it holds what it should
    bool waitForOutput(const QString &text); // true once the body wrote text (at most a minute)
    void letGo(); // answers one readyAndWait() of the body, which goes on running
    int finish(); // tells the body to let go; its exit code (-1 when it did not end)
    QString output() const { return m_output; }

private:
    struct Child;
    std::unique_ptr<Child> m_child;
    QString m_output;
};
// In a child body: tells the parent that it holds what it should, then waits until the parent lets it go.
void readyAndWait();
// In a child body: a writer that takes no lock of ours (SQLCipher alone, as its command line would) opens the data
// file at path, sets System.liushuihao to value inside a write transaction, holds it until the parent lets go, then
// commits.
void holdForeignWriteTransaction(const QString &path, int value);
// In a child body: a workstation (our engine, with its lock) does the same: sets System.liushuihao to value in a
// write transaction it holds until the parent lets go, then commits.
void holdWriteTransaction(const QString &path, int value);
// A process id that runs nowhere on this machine now: a child that has ended and been reaped.
qint64 endedProcessId();
// For a SecondProcess's inChild: a child started by root loses the right to pass over files' permissions, so that
// they apply to it as to any other user (it ends with code 99 when it cannot).
void giveUpRootRights();
// For a SecondProcess's inChild: the child sees a small disk of its own at folder (a tmpfs of bytes, in a mount
// namespace of its own), which fills as a real disk would; it ends with kNoSmallDisk when the machine gives it none.
std::function<void()> smallDiskAt(const QString &folder, qint64 bytes);
inline constexpr int kNoSmallDisk = 98;

// Answers the seams from queues and records what was asked. An unexpected message box is answered with its
// default button and recorded; an unexpected input or file dialog is answered as cancelled.
class ScriptedSeams : public Seams::Handler
{
public:
    ScriptedSeams(); // installs itself
    ~ScriptedSeams() override; // restores the real dialogs

    QList<int> answers; // answers to message boxes, in order
    QList<std::pair<bool, QString>> inputs; // (accepted, text)
    QStringList files; // answers to file dialogs ("" = cancelled)
    QStringList fileTypes; // the file types chosen in save dialogs that ask for one, in order
    QDateTime clock = QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0));
    std::function<int(const Seams::MessageRequest &)> onMessage; // optional: decides instead of `answers`

    QList<Seams::MessageRequest> messages; // every message box shown
    QList<Seams::InputRequest> inputRequests;
    QList<Seams::FileRequest> fileRequests;
    int beeps = 0;

    QStringList prompts() const;

    int message(const Seams::MessageRequest &request) override;
    bool input(const Seams::InputRequest &request, QString *text) override;
    QString file(const Seams::FileRequest &request) override;
    QDateTime now() override { return clock; }
    void beep() override { ++beeps; }
};

} // namespace testsupport
