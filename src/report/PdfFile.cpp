/*
 * Lets a callback paint a PDF into a ".part" file and renames that to the wanted path once
 * painting has succeeded. A failed step removes the partial file.
 */
#include "PdfFile.h"

#include "engine/EngineError.h"
#include "engine/Presence.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <filesystem>

namespace report {

QString openAsDataFileText()
{
    return QStringLiteral("该文件正被本系统的程序作为数据文件打开");
}

bool writePdfFile(
    const QString &path, const QString &title, const std::function<bool(QPdfWriter &)> &paint, QString *why)
{
    if (why)
        why->clear();
    const QString partial = path + QStringLiteral(".part");
    bool ok = false;
    try {
        // The writer lives only inside this block, so it is destroyed and has let go of the file
        // before the rename or removal below.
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
            // Kept in a variable so that the hold lasts across the rename, until the block ends.
            const auto held = engine::holdForReplacement(path);
            // With an error code a failed rename is reported as false instead of thrown, and *why
            // stays empty.
            std::error_code ec;
            std::filesystem::rename(QDir::toNativeSeparators(partial).toStdU16String(),
                QDir::toNativeSeparators(path).toStdU16String(), ec);
            ok = !ec;
        } catch (const engine::EngineError &e) {
            ok = false;
            if (why)
                *why = e.number() == engine::ErrFileInUse ? openAsDataFileText() : e.description();
        }
    }
    if (!ok)
        QFile::remove(partial);
    return ok;
}

} // namespace report
