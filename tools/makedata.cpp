// Writes the delivered data file: kardu-makedata <path> [--legacy]
#include "DataFileMaker.h"
#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// Ends with 0 when the file was written or help was asked for, 1 when the engine raised an error,
// such as for a path that already exists, and 2 for wrong arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ostrivan"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrivan"));
    QStringList args = app.arguments().mid(1);
    DataFileMaker::Options options;
    options.starterLists = true;
    // removeAll() both detects the flag and takes it out wherever it stands, so that only the path
    // should remain for the count below.
    options.legacy = args.removeAll(QStringLiteral("--legacy")) > 0;
    static const char usage[] = "usage: kardu-makedata <path> [--legacy]\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    // An option mistyped must not become the name of a new data file.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        DataFileMaker::create(args.first(), options);
    } catch (const engine::EngineError &e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
