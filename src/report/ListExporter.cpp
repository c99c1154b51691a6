#include "ListExporter.h"

#include "ComponentError.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace report {

namespace {

ListExporter::FileChooser &defaultChooser()
{
    static ListExporter::FileChooser chooser;
    return chooser;
}

ListExporter::MessageSink &defaultSink()
{
    static ListExporter::MessageSink sink;
    return sink;
}

QString askWithDialog(const QString &caption, const QString &proposedPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposedPath, filter);
}

void showWithMessageBox(const QString &message)
{
    QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("导出"), message);
}

[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw ComponentError(QStringLiteral("导出失败：无法写入文件“%1”（%2）。").arg(QDir::toNativeSeparators(path), why));
}

// Excel refuses sheet names longer than 31 characters or holding []:*?/\ .
QString sheetNameFromTitle(const QString &title)
{
    QString name;
    for (const QChar c : title.trimmed()) {
        if (c.unicode() < 0x20 || QStringLiteral("[]:*?/\\").contains(c))
            continue;
        name += c;
    }
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QByteArray csvField(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n')) {
        bytes.replace("\"", "\"\"");
        bytes.prepend('"');
        bytes.append('"');
    }
    return bytes;
}

QByteArray csvLine(const QStringList &cells, int columns)
{
    QByteArray line;
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        line += csvField(i < cells.size() ? cells[i] : QString());
    }
    line += "\r\n";
    return line;
}

// Column width in Excel's character units: CJK characters take two.
double displayWidth(const QString &text)
{
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2.0 : 1.0;
    return width;
}

} // namespace

void ListExporter::setDefaultFileChooser(FileChooser chooser)
{
    defaultChooser() = std::move(chooser);
}

void ListExporter::setDefaultMessageSink(MessageSink sink)
{
    defaultSink() = std::move(sink);
}

void ListExporter::writeCsv(const ListTable &table, const QString &path)
{
    int columns = int(table.headers.size());
    for (const QStringList &row : table.rows)
        columns = std::max(columns, int(row.size()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    QByteArray data("\xEF\xBB\xBF");
    data += csvLine(table.headers, columns);
    for (const QStringList &row : table.rows)
        data += csvLine(row, columns);
    if (file.write(data) != data.size())
        cannotWrite(path, file.errorString());
    if (!file.commit())
        cannotWrite(path, file.errorString());
}

void ListExporter::writeXlsx(const ListTable &table, const QString &path, const QString &sheetName)
{
    const QFileInfo target(path);
    if (target.exists() && target.isDir())
        cannotWrite(path, QStringLiteral("这是一个文件夹"));
    // The workbook is written beside the target and moved over it only when complete, so a failure never leaves
    // half a file or destroys the previous one.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    if (!part.open())
        cannotWrite(path, part.errorString());
    part.close();
    const QString partPath = part.fileName();

    lxw_workbook *workbook = workbook_new(QFile::encodeName(partPath).constData());
    if (!workbook)
        cannotWrite(path, QStringLiteral("不能创建工作簿"));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetNameFromTitle(sheetName).toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);

    lxw_error error = LXW_NO_ERROR;
    QVector<double> widths(table.headers.size(), 0);
    auto writeRow = [&](int rowIndex, const QStringList &cells, lxw_format *format) {
        for (int c = 0; c < cells.size() && error == LXW_NO_ERROR; ++c) {
            if (c >= widths.size())
                widths.resize(c + 1);
            widths[c] = std::max(widths[c], displayWidth(cells[c]));
            if (cells[c].isEmpty())
                continue;
            error = worksheet_write_string(
                sheet, lxw_row_t(rowIndex), lxw_col_t(c), cells[c].toUtf8().constData(), format);
        }
    };
    writeRow(0, table.headers, bold);
    for (int r = 0; r < table.rows.size() && error == LXW_NO_ERROR; ++r)
        writeRow(r + 1, table.rows[r], nullptr);
    if (error == LXW_NO_ERROR) {
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(
                sheet, lxw_col_t(c), lxw_col_t(c), std::min(60.0, std::max(8.0, widths[c] + 2)), nullptr);
        worksheet_freeze_panes(sheet, 1, 0);
    }
    const lxw_error closeError = workbook_close(workbook); // frees the workbook in every case
    if (error == LXW_NO_ERROR)
        error = closeError;
    if (error != LXW_NO_ERROR)
        cannotWrite(path, QString::fromUtf8(lxw_strerror(error)));

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(partPath.toStdU16String()),
        std::filesystem::path(target.absoluteFilePath().toStdU16String()), ec);
    if (ec)
        cannotWrite(path, QString::fromLocal8Bit(ec.message()));
    part.setAutoRemove(false);
    // The temporary file was private to its owner; the export is an ordinary file.
    QFile::setPermissions(target.absoluteFilePath(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void ListExporter::writeFile(const ListTable &table, const QString &path, const QString &title)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        writeCsv(table, path);
    else if (suffix == QLatin1String("xlsx"))
        writeXlsx(table, path, title);
    else
        throw ComponentError(QStringLiteral("导出失败：不支持的文件类型“%1”，请选择 .xlsx 或 .csv 文件。")
                                 .arg(QFileInfo(path).fileName()));
}

int ListExporter::Export(short code, const QString &folder, const QString &title, int &result)
{
    m_lastError.clear();
    auto failWith = [&](const QString &message) {
        m_lastError = m_errorText.isEmpty() ? message : message + QLatin1Char('\n') + m_errorText;
        const MessageSink &sink = m_sink ? m_sink : defaultSink();
        if (sink)
            sink(m_lastError);
        else
            showWithMessageBox(m_lastError);
        result = Failed;
        return result;
    };
    if (code != kExportCode)
        return failWith(QStringLiteral("导出失败：导出代码不正确。"));
    if (!m_list)
        return failWith(QStringLiteral("导出失败：没有可以导出的列表。"));
    const ListTable table = readListView(m_list);

    const QString proposed = QDir(folder.isEmpty() ? QDir::currentPath() : folder)
                                 .filePath(fileNameFromTitle(title, QStringLiteral("输出资料")) + QStringLiteral(".xlsx"));
    const QString filter = QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件（逗号分隔） (*.csv)");
    const FileChooser &chooser = m_chooser ? m_chooser : defaultChooser();
    QString path = chooser ? chooser(QStringLiteral("导出到文件"), proposed, filter)
                           : askWithDialog(QStringLiteral("导出到文件"), proposed, filter);
    if (path.isEmpty()) {
        result = Cancelled;
        return result;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    try {
        writeFile(table, path, title);
    } catch (const ComponentError &e) {
        return failWith(e.description());
    }
    result = Exported;
    return result;
}

} // namespace report
