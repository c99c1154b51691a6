#pragma once

#include <QString>
#include <functional>

class QPdfWriter;

namespace report {

// Writes a PDF file through a temporary file beside it that takes the file's place only once it is whole, so that a
// failure leaves neither half a document nor a damaged older file. paint draws the pages on a writer at 600 dots per
// inch and returns false when the writer refused them; an exception from it leaves no file behind and goes on to the
// caller. Returns false when the document or the file could not be written; *why then says why the file was not
// written when that is known (a program has it open as its data file), in the operator's words, else it is empty.
bool writePdfFile(
    const QString &path, const QString &title, const std::function<bool(QPdfWriter &)> &paint, QString *why = nullptr);

// Why an export or a printed document does not write over a file that a program (kardu on any workstation, the
// checker) has open as its data file, whatever the file is called.
QString openAsDataFileText();

} // namespace report
