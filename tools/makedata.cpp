// Writes the delivered data file: kardu-makedata <path> [--legacy]
#include "DataFileMaker.h"
#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ostrivan"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrivan"));
    QStringList args = app.arguments().mid(1);
    DataFileMaker::Options options;
    options.legacy = args.removeAll(QStringLiteral("--legacy")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kardu-makedata <path> [--legacy]\n");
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
