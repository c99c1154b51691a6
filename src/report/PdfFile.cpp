#include "PdfFile.h"

#include "engine/EngineError.h"
#include "engine/Presence.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <filesystem>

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
        // A file of that name that a program has open as its data file is never written over, whatever it is called.
        try {
            const auto held = engine::holdForReplacement(path);
            std::error_code ec;
            std::filesystem::rename(QDir::toNativeSeparators(partial).toStdU16String(),
                QDir::toNativeSeparators(path).toStdU16String(), ec);
            ok = !ec;
        } catch (const engine::EngineError &) {
            ok = false;
        }
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

} // namespace report
