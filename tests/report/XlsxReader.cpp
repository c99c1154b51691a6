#include "XlsxReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>
#include <zlib.h>

namespace xlsxreader {

namespace {

quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

QByteArray inflateRaw(const QByteArray &data, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream zs {};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

int columnOf(const QString &ref)
{
    int col = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return col - 1;
}

int rowOf(const QString &ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toInt() - 1;
}

} // namespace

QMap<QString, QByteArray> unzip(const QString &path)
{
    QMap<QString, QByteArray> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray zip = file.readAll();
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(zip, end) != 0x06054b50)
        --end;
    if (end < 0)
        return out;
    const int entries = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    for (int i = 0; i < entries && at + 46 <= zip.size() && u32(zip, at) == 0x02014b50; ++i) {
        const int method = u16(zip, at + 10);
        const quint32 csize = u32(zip, at + 20), usize = u32(zip, at + 24);
        const int nameLen = u16(zip, at + 28), extraLen = u16(zip, at + 30), commentLen = u16(zip, at + 32);
        const qsizetype local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, csize);
        out.insert(name, method == 0 ? raw : inflateRaw(raw, usize));
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

QVector<QStringList> readSheet(const QString &path)
{
    const QMap<QString, QByteArray> files = unzip(path);
    QStringList shared;
    {
        QXmlStreamReader xml(files.value(QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    QVector<QStringList> rows;
    QXmlStreamReader xml(files.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
            const QString v = xml.readElementText();
            const QString text = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            const int r = rowOf(ref), c = columnOf(ref);
            if (r < 0 || c < 0)
                continue;
            if (rows.size() <= r)
                rows.resize(r + 1);
            while (rows[r].size() <= c)
                rows[r] << QString();
            rows[r][c] = text;
        }
    }
    return rows;
}

QString firstSheetName(const QString &path)
{
    QXmlStreamReader xml(unzip(path).value(QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            return xml.attributes().value(QLatin1String("name")).toString();
    }
    return QString();
}

namespace {

const char *const kOpenpyxlScript = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = []
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        cells.append({'r': c.row, 'c': c.column, 'type': type(v).__name__,
                      'value': v.isoformat() if hasattr(v, 'isoformat') else v,
                      'format': c.number_format, 'bold': bool(c.font.b)})
widths = {k: d.width for k, d in ws.column_dimensions.items()}
print(json.dumps({'freeze': ws.freeze_panes, 'widths': widths, 'cells': cells}, ensure_ascii=False))
)";

const QString kPython = QStringLiteral("/usr/bin/python3");

} // namespace

bool openpyxlAvailable()
{
    QProcess p;
    p.start(kPython, { QStringLiteral("-c"), QStringLiteral("import openpyxl") });
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

Sheet readWithOpenpyxl(const QString &path)
{
    Sheet sheet;
    QProcess p;
    p.start(kPython, { QStringLiteral("-c"), QString::fromUtf8(kOpenpyxlScript), path });
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        sheet.error = QString::fromUtf8(p.readAllStandardError());
        return sheet;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    sheet.read = !root.isEmpty();
    sheet.freezePanes = root.value(QStringLiteral("freeze")).toString();
    const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        sheet.widths.insert(it.key(), it.value().toDouble());
    for (const QJsonValue &v : root.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject o = v.toObject();
        Cell c;
        c.type = o.value(QStringLiteral("type")).toString();
        c.value = o.value(QStringLiteral("value")).toVariant();
        c.format = o.value(QStringLiteral("format")).toString();
        c.bold = o.value(QStringLiteral("bold")).toBool();
        sheet.cells.insert({ o.value(QStringLiteral("r")).toInt(), o.value(QStringLiteral("c")).toInt() }, c);
    }
    return sheet;
}

} // namespace xlsxreader
