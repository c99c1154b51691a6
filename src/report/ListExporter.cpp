#include "ListExporter.h"

#include "ComponentError.h"
#include "PdfFile.h"

#include "engine/Database.h"
#include "engine/FileErrors.h"
#include "engine/Presence.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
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

QString askWithDialog(const QString &caption, const QString &proposedPath, const QString &filter, QString *selected)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposedPath, filter, selected);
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

// What a cell of a column of the given field type is written as.
enum class CellKind { Text, Number, Date };

CellKind kindOf(const ListTable &table, int column)
{
    const int type = table.types.value(column);
    if (engine::isNumericType(type))
        return CellKind::Number;
    if (type == engine::dbDate)
        return CellKind::Date;
    return CellKind::Text;
}

std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A date or date-time as the list shows it (yyyy-MM-dd, with hh:mm:ss after a blank).
std::optional<lxw_datetime> dateIn(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dt.isValid())
        return std::nullopt;
    lxw_datetime d {};
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second();
    return d;
}

// Text that a spreadsheet opening the file would take for a formula, or for a number that loses its leading
// zeros or its last digits (Excel keeps 15 significant digits).
bool looksLikeFormula(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
}

bool digitsThatWouldChange(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch() && ((text.size() > 1 && text.front() == u'0') || text.size() > 15);
}

// A text cell of a CSV file as a spreadsheet should show it: a formula-looking text is preceded by an apostrophe,
// which spreadsheets take as "this is text"; a number-looking text that would lose digits is written as the
// text formula ="0001", which gives back exactly the digits.
QString csvText(const QString &text)
{
    if (looksLikeFormula(text))
        return QLatin1Char('\'') + text;
    if (digitsThatWouldChange(text))
        return QStringLiteral("=\"%1\"").arg(text);
    return text;
}

// A number in a number column or a date in a date column, which goes out as it stands.
bool isValueOfItsColumn(const ListTable &table, int column, const QString &text)
{
    switch (kindOf(table, column)) {
    case CellKind::Number:
        return numberIn(text).has_value();
    case CellKind::Date:
        return dateIn(text).has_value();
    case CellKind::Text:
        break;
    }
    return false;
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

QByteArray csvLine(const ListTable &table, const QStringList &cells, int columns, bool header)
{
    QByteArray line;
    for (int i = 0; i < columns; ++i) {
        if (i > 0)
            line += ',';
        const QString cell = i < cells.size() ? cells[i] : QString();
        line += csvField(header || !isValueOfItsColumn(table, i, cell) ? csvText(cell) : cell);
    }
    line += "\r\n";
    return line;
}

// A text as a workbook cell holds it: one longer than a cell takes is cut, with a mark that says so.
QString cellText(const QString &text)
{
    if (text.size() <= ListExporter::MaxCellLength)
        return text;
    const QString mark = ListExporter::cutMark();
    QString kept = text.left(ListExporter::MaxCellLength - mark.size());
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept + mark;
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

QString ListExporter::cutMark()
{
    return QStringLiteral("…（内容过长，已截断）");
}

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
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, engine::fileErrorText(path, errno, true, file.error()));
    QByteArray data("\xEF\xBB\xBF");
    data += csvLine(table, table.headers, columns, true);
    for (const QStringList &row : table.rows)
        data += csvLine(table, row, columns, false);
    errno = 0;
    if (file.write(data) != data.size())
        cannotWrite(path, engine::fileErrorText(path, errno, true, file.error()));
    errno = 0;
    if (!file.commit())
        cannotWrite(path, engine::fileErrorText(path, errno, true, file.error()));
}

void ListExporter::writeXlsx(const ListTable &table, const QString &path, const QString &sheetName)
{
    const QFileInfo target(path);
    if (target.exists() && target.isDir())
        cannotWrite(path, QStringLiteral("这是一个文件夹"));
    // The workbook is written beside the target and moved over it only when complete, so a failure never leaves
    // half a file or destroys the previous one.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.export-XXXXXX.xlsx"));
    errno = 0;
    if (!part.open())
        cannotWrite(path, engine::fileErrorText(path, errno, true, part.error()));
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
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = workbook_add_format(workbook);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");

    lxw_error error = LXW_NO_ERROR;
    QVector<double> widths(table.headers.size(), 0);
    auto writeText = [&](int row, int column, const QString &text, lxw_format *format) {
        error = worksheet_write_string(
            sheet, lxw_row_t(row), lxw_col_t(column), cellText(text).toUtf8().constData(), format);
    };
    auto writeCell = [&](int row, int column, const QString &text) {
        switch (kindOf(table, column)) {
        case CellKind::Number:
            if (const std::optional<double> v = numberIn(text)) {
                error = worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), *v, nullptr);
                return;
            }
            break;
        case CellKind::Date:
            if (const std::optional<lxw_datetime> d = dateIn(text)) {
                lxw_datetime value = *d;
                const bool timed = d->hour || d->min || d->sec > 0;
                error = worksheet_write_datetime(
                    sheet, lxw_row_t(row), lxw_col_t(column), &value, timed ? dateTimeFormat : dateFormat);
                return;
            }
            break;
        case CellKind::Text:
            break;
        }
        writeText(row, column, text, nullptr);
    };
    auto note = [&](int column, const QString &text) {
        if (column >= widths.size())
            widths.resize(column + 1);
        widths[column] = std::max(widths[column], displayWidth(text));
    };
    for (int c = 0; c < table.headers.size() && error == LXW_NO_ERROR; ++c) {
        note(c, table.headers[c]);
        writeText(0, c, table.headers[c], bold);
    }
    for (int r = 0; r < table.rows.size() && error == LXW_NO_ERROR; ++r) {
        const QStringList &cells = table.rows[r];
        for (int c = 0; c < cells.size() && error == LXW_NO_ERROR; ++c) {
            note(c, cells[c]);
            if (!cells[c].isEmpty())
                writeCell(r + 1, c, cells[c]);
        }
    }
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
        cannotWrite(path, QStringLiteral("写入工作簿出错，代码 %1").arg(int(error)));

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(partPath.toStdU16String()),
        std::filesystem::path(target.absoluteFilePath().toStdU16String()), ec);
    if (ec)
        cannotWrite(path, engine::fileErrorText(path, ec.value(), true));
    part.setAutoRemove(false);
    // The temporary file was private to its owner; the export is an ordinary file.
    QFile::setPermissions(target.absoluteFilePath(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void ListExporter::writeFile(const ListTable &table, const QString &path, const QString &title)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A file of that name that a program has open as its data file is never written over, whatever it is called.
    std::unique_ptr<engine::ExclusiveUse> held;
    try {
        held = engine::holdForReplacement(path);
    } catch (const engine::EngineError &e) {
        cannotWrite(path, e.number() == engine::ErrFileInUse ? openAsDataFileText() : e.description());
    }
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
    m_lastPath.clear();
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
    QString chosenType;
    QString path = chooser ? chooser(QStringLiteral("导出到文件"), proposed, filter, &chosenType)
                           : askWithDialog(QStringLiteral("导出到文件"), proposed, filter, &chosenType);
    if (path.isEmpty()) {
        result = Cancelled;
        return result;
    }
    // A name without a suffix takes the one of the file type chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosenType.contains(QStringLiteral("*.csv")) ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    try {
        writeFile(table, path, title);
    } catch (const ComponentError &e) {
        return failWith(e.description());
    }
    m_lastPath = path;
    result = Exported;
    return result;
}

} // namespace report
