#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

// The floors of the source tree (README, "Where things live"): a folder may include and link only folders of lower
// floors. Folders on one floor stand side by side and know nothing of each other.
namespace {

const QHash<QString, int> kFloors {
    { QStringLiteral("engine"), 0 },
    { QStringLiteral("core"), 1 },
    { QStringLiteral("report"), 1 },
    { QStringLiteral("dupcheck"), 1 },
    { QStringLiteral("desktop"), 2 },
    { QStringLiteral("printing"), 3 },
    { QStringLiteral("subscribers"), 4 },
    { QStringLiteral("charging"), 5 },
};

// Folders whose every file, and everything it includes, does without a widget, a window or a printer.
const QStringList kWidgetFreeFolders { QStringLiteral("engine"), QStringLiteral("core") };
// The domain classes of the libraries above, with their own headers and all they include.
const QStringList kDomainModules { QStringLiteral("charging/PaymentSave"), QStringLiteral("charging/MonthlyDeduction"),
    QStringLiteral("charging/FeeStatus"), QStringLiteral("subscribers/SubscriberStore"),
    QStringLiteral("subscribers/WorkOrderStore") };
// The engine's database, connection, recordsets and presence lock are one unit: the one circle allowed.
const QString kOneUnitFolder = QStringLiteral("engine");

struct Include
{
    QString text; // as written between the quotes or brackets
    bool quoted = false;
    QString module; // the module of src it names ("folder/Name"), empty for any other header
};

struct SourceFile
{
    QString path; // relative to src
    QString folder;
    QString module; // folder/basename: a header and its source are one module
    QList<Include> includes;
};

QString sourceRoot()
{
    return QStringLiteral(OSTRIVAN_SOURCE_DIR "/src");
}

QList<SourceFile> readTree(const QString &root)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<SourceFile> files;
    QDirIterator it(
        root, { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString absolute = it.next();
        SourceFile f;
        f.path = QDir(root).relativeFilePath(absolute);
        f.folder = f.path.section(QLatin1Char('/'), 0, 0);
        f.module = f.path.left(f.path.lastIndexOf(QLatin1Char('.')));
        QFile file(absolute);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const auto m = include.match(in.readLine());
            if (!m.hasMatch())
                continue;
            Include inc { m.captured(2), m.captured(1) == QLatin1String("\""), QString() };
            if (inc.quoted) {
                for (const QString &candidate : { inc.text, f.folder + QLatin1Char('/') + inc.text }) {
                    const QString clean = QDir::cleanPath(candidate);
                    if (QFileInfo::exists(root + QLatin1Char('/') + clean)) {
                        inc.module = clean.left(clean.lastIndexOf(QLatin1Char('.')));
                        break;
                    }
                }
            }
            f.includes << inc;
        }
        files << f;
    }
    return files;
}

const QList<SourceFile> &tree()
{
    static const QList<SourceFile> files = readTree(sourceRoot());
    return files;
}

// The class headers of the Qt modules of widgets, printers and the help viewer ("QLabel", "QPrinter", ...).
const QSet<QString> &windowHeaders()
{
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const QString &dir :
            QStringLiteral(OSTRIVAN_QT_WINDOW_HEADERS).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            for (const QString &name : QDir(dir).entryList(QDir::Files))
                if (!name.endsWith(QLatin1String(".h")))
                    out << name;
        return out;
    }();
    return names;
}

bool isWindowHeader(const Include &inc)
{
    if (inc.quoted)
        return false;
    static const QStringList modules { QStringLiteral("QtWidgets"), QStringLiteral("QtPrintSupport"),
        QStringLiteral("QtHelp") };
    const QString first = inc.text.section(QLatin1Char('/'), 0, 0);
    return modules.contains(first) || windowHeaders().contains(inc.text);
}

// A test of a broken rule lists every place, one to a line.
QString listed(const QStringList &places)
{
    return places.join(QLatin1Char('\n'));
}

TEST(Layout, TheTreeIsRead)
{
    ASSERT_GT(tree().size(), 100) << sourceRoot().toStdString();
    ASSERT_FALSE(windowHeaders().isEmpty()) << "the Qt headers of widgets were not found";
    ASSERT_TRUE(windowHeaders().contains(QStringLiteral("QWidget")));
}

TEST(Layout, EveryIncludePointsToALowerFloor)
{
    QStringList wrong;
    for (const SourceFile &f : tree()) {
        if (!kFloors.contains(f.folder)) {
            wrong << f.path + QStringLiteral(": the folder has no floor yet");
            continue;
        }
        for (const Include &inc : f.includes) {
            const QString to = inc.module.section(QLatin1Char('/'), 0, 0);
            if (inc.module.isEmpty() || to == f.folder)
                continue;
            if (!kFloors.contains(to) || kFloors.value(to) >= kFloors.value(f.folder))
                wrong << QStringLiteral("%1 (floor %2) includes %3 (floor %4)")
                             .arg(f.path)
                             .arg(kFloors.value(f.folder))
                             .arg(inc.text)
                             .arg(kFloors.contains(to) ? QString::number(kFloors.value(to)) : QStringLiteral("none"));
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << listed(wrong).toStdString();
}

TEST(Layout, TheDomainIncludesNoWidgetNoWindowAndNoPrinter)
{
    QHash<QString, QList<const SourceFile *>> byModule;
    for (const SourceFile &f : tree())
        byModule[f.module] << &f;
    QStringList wrong;
    // Every module reached from a start, through the includes of its header and its source.
    const auto check = [&](const QString &start) {
        QSet<QString> seen { start };
        QList<QPair<QString, QString>> todo { { start, start } }; // module, the way to it
        while (!todo.isEmpty()) {
            const auto [module, way] = todo.takeFirst();
            for (const SourceFile *f : byModule.value(module)) {
                for (const Include &inc : f->includes) {
                    if (isWindowHeader(inc))
                        wrong << way + QStringLiteral(" includes <") + inc.text + QLatin1Char('>');
                    if (inc.module.startsWith(QLatin1String("desktop/"))) {
                        wrong << way + QStringLiteral(" includes ") + inc.text;
                        continue;
                    }
                    if (!inc.module.isEmpty() && !seen.contains(inc.module)) {
                        seen << inc.module;
                        todo << qMakePair(inc.module, way + QStringLiteral(" -> ") + inc.module);
                    }
                }
            }
        }
    };
    for (const SourceFile &f : tree())
        if (kWidgetFreeFolders.contains(f.folder))
            check(f.module);
    for (const QString &module : kDomainModules) {
        EXPECT_TRUE(byModule.contains(module)) << module.toStdString();
        check(module);
    }
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << listed(wrong).toStdString();
}

// Modules that include each other, directly or around a circle, can only be read, built and tested together.
TEST(Layout, NoModulesIncludeEachOther)
{
    QHash<QString, QSet<QString>> edges;
    for (const SourceFile &f : tree())
        for (const Include &inc : f.includes)
            if (!inc.module.isEmpty() && inc.module != f.module)
                edges[f.module] << inc.module;
    // Tarjan's strongly connected components.
    QHash<QString, int> index, low;
    QList<QString> stack;
    QSet<QString> onStack;
    QList<QStringList> circles;
    int next = 0;
    std::function<void(const QString &)> visit = [&](const QString &v) {
        index[v] = low[v] = next++;
        stack << v;
        onStack << v;
        for (const QString &w : edges.value(v)) {
            if (!index.contains(w)) {
                visit(w);
                low[v] = qMin(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = qMin(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        QStringList component;
        QString w;
        do {
            w = stack.takeLast();
            onStack.remove(w);
            component << w;
        } while (w != v);
        if (component.size() > 1)
            circles << component;
    };
    QStringList modules = edges.keys();
    modules.sort();
    for (const QString &v : modules)
        if (!index.contains(v))
            visit(v);
    QStringList wrong;
    for (QStringList circle : circles) {
        circle.sort();
        QSet<QString> folders;
        for (const QString &m : circle)
            folders << m.section(QLatin1Char('/'), 0, 0);
        if (folders == QSet<QString> { kOneUnitFolder })
            continue;
        wrong << (folders.size() > 1 ? QStringLiteral("across folders: ") : QString())
                + circle.join(QStringLiteral(" "));
    }
    EXPECT_TRUE(wrong.isEmpty()) << listed(wrong).toStdString();
}

// The libraries each folder builds, and those it links.
TEST(Layout, EveryLibraryLinksOnlyLowerFloors)
{
    static const QRegularExpression link(QStringLiteral(R"(target_link_libraries\s*\(\s*(\w+)([^)]*)\))"));
    QStringList wrong;
    QSet<QString> libraries;
    for (auto it = kFloors.cbegin(); it != kFloors.cend(); ++it) {
        QFile file(sourceRoot() + QLatin1Char('/') + it.key() + QStringLiteral("/CMakeLists.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << it.key().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            if (match.captured(1) != it.key())
                continue;
            libraries << it.key();
            for (const QString &word :
                match.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (kFloors.contains(word) && kFloors.value(word) >= it.value())
                    wrong << it.key() + QStringLiteral(" links ") + word;
        }
    }
    EXPECT_EQ(libraries.size(), kFloors.size()) << "every folder links its library";
    EXPECT_TRUE(wrong.isEmpty()) << listed(wrong).toStdString();
}

// What a library's object code leaves open is found below it: none needs a symbol that only a library of its own
// floor or a higher one defines.
TEST(Layout, NoLibraryNeedsASymbolFromAbove)
{
    QHash<QString, QString> files;
    for (const QString &entry : QStringLiteral(OSTRIVAN_LIBRARY_FILES).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        files.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    ASSERT_EQ(QSet<QString>(files.keyBegin(), files.keyEnd()), QSet<QString>(kFloors.keyBegin(), kFloors.keyEnd()));
    // The symbols a library defines, or those it leaves open.
    const auto symbols = [](const QString &library, bool defined) {
        QProcess nm;
        nm.start(QStringLiteral("nm"), { defined ? QStringLiteral("--defined-only") : QStringLiteral("-u"), library });
        EXPECT_TRUE(nm.waitForFinished(60000)) << library.toStdString();
        EXPECT_EQ(nm.exitCode(), 0) << library.toStdString();
        QSet<QString> out;
        for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() < 2)
                continue;
            const QString type = parts.at(parts.size() - 2);
            const bool open = type == QLatin1String("U") || type == QLatin1String("w") || type == QLatin1String("v");
            if (open != defined)
                out << parts.last();
        }
        return out;
    };
    QHash<QString, QSet<QString>> defined, open;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        defined[it.key()] = symbols(it.value(), true);
        open[it.key()] = symbols(it.value(), false) - defined[it.key()];
    }
    ASSERT_FALSE(defined.value(QStringLiteral("engine")).isEmpty()) << "nm read nothing";
    QStringList wrong;
    for (auto a = open.cbegin(); a != open.cend(); ++a) {
        const int floor = kFloors.value(a.key());
        QHash<QString, QStringList> fromAbove;
        for (const QString &symbol : a.value()) {
            bool below = false;
            QStringList above;
            for (auto b = defined.cbegin(); b != defined.cend(); ++b) {
                if (!b.value().contains(symbol))
                    continue;
                if (kFloors.value(b.key()) < floor)
                    below = true;
                else if (b.key() != a.key())
                    above << b.key();
            }
            if (!below)
                for (const QString &library : above)
                    fromAbove[library] << symbol;
        }
        for (auto b = fromAbove.cbegin(); b != fromAbove.cend(); ++b)
            wrong << QStringLiteral("%1 needs %2 symbols of %3, such as %4")
                         .arg(a.key())
                         .arg(b.value().size())
                         .arg(b.key(), b.value().first());
    }
    EXPECT_TRUE(wrong.isEmpty()) << listed(wrong).toStdString();
}

} // namespace
