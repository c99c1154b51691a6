#include "PdfFile.h"

#include <QFile>
#include <QPdfWriter>

namespace report {

bool writePdfFile(const QString &path, const QString &title, const std::function<bool(QPdfWriter &)> &paint)
{
    const QString partial = path + QStringLiteral(".part");
    bool ok = false;
    try {
        QPdfWriter writer(partial);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Ostrivan"));
        ok = paint(writer);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(partial, path);
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

} // namespace report
