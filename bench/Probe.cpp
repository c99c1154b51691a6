#include "Probe.h"

#include "DataGen.h"
#include "Raw.h"
#include "core/Globals.h"
#include "core/ModSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace bench {

namespace {

QMap<QString, ProbeFn> &probes()
{
    static QMap<QString, ProbeFn> all;
    return all;
}

long long statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

qint64 nowNs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

// Reads the file once, so that every process starts with it in the system's cache: the figures are those of a
// fresh program on a disk that has been read before, the same for the operation and its floor.
void intoSystemCache(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.read(4 << 20).isEmpty()) { }
}

struct ProbeOutcome
{
    double ms = 0;
    double peakMB = 0;
};

// Starts this program as the probe's process and reads its figures; an empty text when it reported them.
QString runProbe(const QString &name, const ProbeArgs &args, ProbeOutcome *out)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--probe=") + name, QStringLiteral("--size=%1").arg(args.size),
            QStringLiteral("--file=") + args.path });
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("the probe failed: ") + QString::fromLocal8Bit(child.readAllStandardError());
    static const QRegularExpression line(QStringLiteral("OSTRIVAN_PROBE ms=([0-9.eE+-]+) peak_mb=([0-9.eE+-]+)"));
    const auto match = line.match(QString::fromLatin1(child.readAllStandardOutput()));
    if (!match.hasMatch())
        return QStringLiteral("the probe told no figures");
    out->ms = match.captured(1).toDouble();
    out->peakMB = match.captured(2).toDouble();
    return QString();
}

} // namespace

void Measure::start()
{
    // Writing 5 resets the high-water mark to the present size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    m_baseKiB = statusKiB("VmRSS:");
    m_startNs = nowNs();
}

void Measure::stop(int repeats)
{
    const qint64 elapsed = nowNs() - m_startNs;
    peakMB = double(statusKiB("VmHWM:") - m_baseKiB) / 1024.0;
    ms = double(elapsed) / 1e6 / qMax(1, repeats);
}

bool addProbe(const char *name, bool writes, ProbeFn fn)
{
    const QString key = QString::fromLatin1(name);
    probes().insert(key, std::move(fn));
    benchmark::RegisterBenchmark((std::string("BM_") + name).c_str(),
        [key, writes](benchmark::State &state) {
            ProbeArgs args;
            args.size = int(state.range(0));
            args.path = writes ? privateCopy(args.size) : dataFileWith(args.size);
            intoSystemCache(args.path);
            double peak = 0;
            for (auto _ : state) {
                ProbeOutcome outcome;
                const QString error = runProbe(key, args, &outcome);
                if (!error.isEmpty()) {
                    static std::string told;
                    told = error.toStdString();
                    state.SkipWithError(told.c_str());
                    break;
                }
                state.SetIterationTime(outcome.ms / 1e3);
                peak = outcome.peakMB;
            }
            state.counters["peak_MB"] = peak;
        })
        ->Arg(kSizes[0])
        ->Arg(kSizes[1])
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}

FirstPaint::FirstPaint()
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaint::~FirstPaint()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool FirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        m_painted.insert(watched);
    return false;
}

void FirstPaint::waitFor(QWidget *widget)
{
    QElapsedTimer clock;
    clock.start();
    // The window is painted when the event loop gets to its update request, as on a real display.
    while (!m_painted.contains(widget)) {
        if (clock.elapsed() > 10000)
            throw std::runtime_error("the window was never painted");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void openAsTheProgram(const QString &path)
{
    sDataPath = path;
    if (!ModSql::OpenDataBase())
        throw std::runtime_error("the data file did not open");
}

void readSchema(Raw &raw)
{
    raw.run("SELECT Month FROM System");
}

int runProbeProcess(int argc, char **argv)
{
    QString name;
    ProbeArgs args;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--probe=")))
            name = a.mid(8);
        else if (a.startsWith(QLatin1String("--size=")))
            args.size = a.mid(7).toInt();
        else if (a.startsWith(QLatin1String("--file=")))
            args.path = a.mid(7);
    }
    if (name.isEmpty())
        return -1;
    const auto probe = probes().constFind(name);
    if (probe == probes().cend()) {
        std::fprintf(stderr, "no probe %s\n", qPrintable(name));
        return 2;
    }
    Measure m;
    try {
        (*probe)(args, m);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (...) {
        std::fprintf(stderr, "the probe failed\n");
        return 2;
    }
    std::printf("OSTRIVAN_PROBE ms=%.6f peak_mb=%.3f\n", m.ms, m.peakMB);
    std::fflush(stdout);
    return 0;
}

} // namespace bench
