#pragma once

#include "core/Seams.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

// The figures of the scale table are each taken in a process of their own, started afresh for every measurement:
// no page the engine cached, no heap an earlier benchmark left, can make a figure look better than an operator
// would find it. The benchmark program starts itself with --probe=<name>; that process sets up what the operation
// needs, measures it once (or, for a warm figure, a number of repeats after a first run) and writes the time and
// the growth of its peak resident memory to its standard output.
namespace bench {

// The day every probe lives on; the month before is stored before a deduction, so that each run deducts.
inline const QDate kToday(2026, 12, 17);

// Time and peak memory of what runs between start() and stop().
class Measure
{
public:
    // Sets the kernel's high-water mark back to the present size and starts the clock.
    void start();
    // Stops the clock; the time is divided among repeats.
    void stop(int repeats = 1);

    double ms = 0;
    double peakMB = 0; // growth of the high-water mark over the resident size at start()

private:
    long long m_baseKiB = 0;
    qint64 m_startNs = 0;
};

struct ProbeArgs
{
    QString path; // the data file
    int size = 0; // its subscribers
};

using ProbeFn = std::function<void(const ProbeArgs &, Measure &)>;

// Registers a probe and, in the benchmark list, BM_<name> at both sizes: each repetition runs the probe in a new
// process. writes: the probe changes the file, so it gets this run's own copy.
bool addProbe(const char *name, bool writes, ProbeFn fn);

// The process started with --probe: runs it and returns the exit code; -1 when argv names no probe.
int runProbeProcess(int argc, char **argv);

// The moment a window first reaches the screen: watches every paint of the program from its construction on.
class FirstPaint : public QObject
{
public:
    FirstPaint(); // watches from now
    ~FirstPaint() override;
    // Lets the program run until widget has been painted once (at once when it already was); throws when it is not
    // painted within ten seconds.
    void waitFor(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<QObject *> m_painted;
};

class Raw;
// The data file at path opened as the program opens it at start-up, its standing recordsets read; nothing of the
// register read yet. Throws when it does not open.
void openAsTheProgram(const QString &path);
// A floor's connection brought to the same point: the schema read, nothing of the register.
void readSchema(Raw &raw);

// No dialog in a benchmark: a question is answered Abort, so a failure ends the run instead of waiting.
class QuietSeams : public Seams::Handler
{
public:
    QuietSeams() { Seams::setHandler(this); }
    ~QuietSeams() override { Seams::setHandler(nullptr); }
    int message(const Seams::MessageRequest &) override
    {
        ++messages;
        return Seams::Abort;
    }
    bool input(const Seams::InputRequest &, QString *) override { return false; }
    QString file(const Seams::FileRequest &) override { return QString(); }
    QDateTime now() override { return QDateTime(kToday, QTime(9, 0)); }
    void beep() override { }
    int messages = 0;
};

} // namespace bench

#define BENCH_PROBE_CAT(a, b) a##b
#define BENCH_PROBE_NAME(a, b) BENCH_PROBE_CAT(a, b)
// A probe measured in a fresh process: BENCH_PROBE(Name, writes) { ...body using args and m... }
#define BENCH_PROBE(name, writes)                                                                                      \
    static void probe_##name(const bench::ProbeArgs &args, bench::Measure &m);                                         \
    static const bool BENCH_PROBE_NAME(registered_, name) = bench::addProbe(#name, writes, probe_##name);              \
    static void probe_##name(const bench::ProbeArgs &args, bench::Measure &m)
