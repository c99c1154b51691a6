#include "basPrintTv.h"

#include "FormPage.h"
#include "PrintOutput.h"

#include "core/Seams.h"
#include "core/Settings.h"

#include <QLocale>
#include <map>

namespace basPrintTv {

namespace {

// Stands for "no value stored" so that a stored empty text can still be told from an absent key.
const QString Absent = QStringLiteral("\x01");

std::map<long, std::function<void()>> &extraLayouts()
{
    static std::map<long, std::function<void()>> layouts;
    return layouts;
}

QString conversionError()
{
    return QStringLiteral("类型不匹配");
}

} // namespace

QString SectionOf(long mode)
{
    return QStringLiteral("Print") + QString::number(mode);
}

QString SingleText(float value)
{
    return QLocale::c().toString(static_cast<double>(value), 'g', 7);
}

float ReadSingle(const QString &section, const QString &key, float defaultValue)
{
    const QString text = GetSetting(section, key, Absent);
    if (text == Absent)
        return defaultValue;
    bool ok = false;
    const float v = QLocale::c().toFloat(text.trimmed(), &ok);
    if (!ok)
        throw PrintError(conversionError());
    return v;
}

bool ReadBoolean(const QString &section, const QString &key, bool defaultValue)
{
    const QString text = GetSetting(section, key, Absent);
    if (text == Absent)
        return defaultValue;
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw PrintError(conversionError());
    return v != 0;
}

void GetPrintSet()
{
    const QString section = SectionOf(iPrintMode);
    sngPrintLeft = ReadSingle(section, QStringLiteral("sngLeft"), 10);
    sngPrintTop = ReadSingle(section, QStringLiteral("sngTop"), 10);
    bPrintTaoDa = ReadBoolean(section, QStringLiteral("bTaoDa"), false);
    bPrintSale = ReadBoolean(section, QStringLiteral("bSale"), false);
    sngPrintBi = ReadSingle(section, QStringLiteral("sngBi"), 1);
    sngPrintTitleSize = ReadSingle(section, QStringLiteral("TitleSize"), 16);
    sngPrintContentSize = ReadSingle(section, QStringLiteral("ContenSize"), 10);
}

void SavePrintSet(bool cekSize)
{
    const QString section = SectionOf(iPrintMode);
    SaveSetting(section, QStringLiteral("sngLeft"), SingleText(sngPrintLeft));
    SaveSetting(section, QStringLiteral("sngTop"), SingleText(sngPrintTop));
    SaveSetting(section, QStringLiteral("bTaoDa"), boolText(bPrintTaoDa));
    SaveSetting(section, QStringLiteral("bSale"), boolText(bPrintSale));
    SaveSetting(section, QStringLiteral("sngBi"), SingleText(sngPrintBi));
    SaveSetting(section, QStringLiteral("TitleSize"), SingleText(sngPrintTitleSize));
    SaveSetting(section, QStringLiteral("ContenSize"), SingleText(sngPrintContentSize));
    SaveSetting(section, QStringLiteral("cekSize"), cekSize ? QStringLiteral("1") : QStringLiteral("0"));
}

PrintSurface &Device()
{
    if (!pPrintDevice)
        throw PrintError(QStringLiteral("对象变量或 With 块变量未设置"));
    return *pPrintDevice;
}

QVariant Item(int n)
{
    if (n < 1 || n > cPrintContent.size())
        throw PrintError(QStringLiteral("下标越界"));
    return cPrintContent.at(n - 1);
}

double Mm(double millimetres)
{
    return millimetres * TwipsPerMm * sngPrintScale;
}

double Tw(double twips)
{
    return twips * sngPrintScale;
}

double X0()
{
    return Mm(sngPrintLeft);
}

double Y0()
{
    return Mm(sngPrintTop);
}

void TitleFont()
{
    Device().setFontSize(sngPrintTitleSize * sngPrintScale);
}

void ContentFont()
{
    Device().setFontSize(sngPrintContentSize * sngPrintScale);
}

void PrintAt(double x, double y, const QVariant &value)
{
    PrintSurface &p = Device();
    if (FormPage *page = FormPage::current();
        page && page->print(p, sngPrintScale, x, y, PrintSurface::printText(value)))
        return;
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.print(value);
}

void PrintTitleCentred(const QString &title, double frameWidthMm, double y)
{
    PrintTitleCentredFrom(X0(), title, frameWidthMm, y);
}

void PrintTitleCentredFrom(double left, const QString &title, double frameWidthMm, double y)
{
    PrintSurface &p = Device();
    if (FormPage *page = FormPage::current();
        page && page->print(p, sngPrintScale, left + Mm(frameWidthMm) / 2, y, title))
        return;
    PrintAt(left + (Mm(frameWidthMm) - p.textWidth(title)) / 2, y, title);
}

QString Title(const QString &key, const QString &layoutDefault)
{
    return GetSetting(QStringLiteral("Print"), key, layoutDefault);
}

QString YearText()
{
    return QString::number(Seams::today().year());
}

void Resume(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const std::exception &) {
        // Skipped on purpose: past the resume point an element that cannot be drawn is left out.
    }
}

void RegisterLayout(long mode, std::function<void()> layout)
{
    extraLayouts()[mode] = std::move(layout);
}

void UnregisterLayout(long mode)
{
    extraLayouts().erase(mode);
}

void PrintLayout(long mode)
{
    switch (mode) {
    case 1:
        PrintUserTable();
        return;
    case 20:
        PrintRelocation();
        return;
    case 30:
        PrintReceipt();
        return;
    case 31:
        PrintReceiptTaoDa();
        return;
    case 40:
        PrintDispatchOrder();
        return;
    case 41:
        PrintConstructionOrder();
        return;
    default:
        break;
    }
    const auto it = extraLayouts().find(mode);
    if (it != extraLayouts().end() && it->second)
        it->second();
}

void PrintToOutput()
{
    RecordingSurface page;
    {
        StateGuard guard;
        pPrintDevice = &page;
        sngPrintScale = sngPrintBi;
        page.setPaper(QRectF(QPointF(0, 0), PrintOutput::PaintSizeTwips()));
        PrintLayout(iPrintMode);
    }
    PrintOutput::Send(page);
}

StateGuard::StateGuard() : m_device(pPrintDevice), m_scale(sngPrintScale) { }

StateGuard::~StateGuard()
{
    pPrintDevice = m_device;
    sngPrintScale = m_scale;
}

} // namespace basPrintTv
