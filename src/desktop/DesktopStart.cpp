#include "DesktopStart.h"

#include "SeamDialogs.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

static void initProgramResources()
{
    Q_INIT_RESOURCE(ostrivan);
}

namespace {

// Texts Qt's own Chinese translation leaves in English: the file dialog's type column names folders and drives
// through the file icon provider, whose texts the translation does not carry.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> texts {
            { "Folder", QStringLiteral("文件夹") },
            { "File Folder", QStringLiteral("文件夹") },
            { "Drive", QStringLiteral("驱动器") },
            { "Alias", QStringLiteral("快捷方式") },
            { "Shortcut", QStringLiteral("快捷方式") },
            { "Unknown", QStringLiteral("未知") },
        };
        return texts.value(QByteArray(sourceText));
    }
};

} // namespace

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
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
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
    Seams::InstallDialogs();
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

} // namespace DesktopStart
