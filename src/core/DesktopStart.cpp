#include "DesktopStart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

static void initProgramResources()
{
    Q_INIT_RESOURCE(ostrivan);
}

namespace DesktopStart {

bool InstallChineseTexts()
{
    static QTranslator *installed = nullptr;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (installed)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QIcon ProgramIcon()
{
    initProgramResources();
    QIcon icon(QStringLiteral(":/icons/ostrivan.svg"));
    // An icon with no image reader for its file still reports sizes; only a drawn pixmap tells it works.
    return icon.pixmap(32, 32).isNull() ? QIcon() : icon;
}

void Prepare()
{
    InstallChineseTexts();
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

} // namespace DesktopStart
