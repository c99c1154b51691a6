/*
 * Sets the locale, Qt's translation and the window icon once per process. Prepare() needs the
 * QApplication to exist, since the translator becomes its child and is installed on it.
 */
#include "CheckerStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

static void initCheckerResources()
{
    // The macro declares a function, so it must be expanded outside any namespace; within
    // CheckerStart the name would not link.
    Q_INIT_RESOURCE(dorvane);
}

namespace CheckerStart {

bool Prepare()
{
    static bool prepared = false;
    static bool translated = false;
    if (prepared)
        return translated;
    prepared = true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(QCoreApplication::instance());
    translated = translator->load(
        chinese, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The result is kept in a static, so later calls repeat the first answer.
    if (translated)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    return translated;
}

QIcon ProgramIcon()
{
    initCheckerResources();
    QIcon icon(QStringLiteral(":/dorvane/ostrivan.svg"));
    // An icon with no image reader for its file still reports sizes; only a drawn pixmap tells it works.
    return icon.pixmap(32, 32).isNull() ? QIcon() : icon;
}

} // namespace CheckerStart
