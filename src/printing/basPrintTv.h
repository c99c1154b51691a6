#pragma once

#include "PrintSurface.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// The one print state every document layout draws from. A print job fills it (TblPrint::SetInfo), the preview
// window adjusts it; only one document is drawn or previewed at a time and a new job replaces it.
namespace basPrintTv {

// The content list of the document being drawn: the state's own copy of the values, read by position (1-based).
inline QVariantList cPrintContent;
inline long iPrintMode = 0;
inline bool bPrintTaoDa = false; // pre-printed stationery: values only
inline bool bPrintSale = false; // kept and saved again; no layout uses it
inline float sngPrintLeft = 10; // mm
inline float sngPrintTop = 10; // mm
inline float sngPrintBi = 1; // print scale, 1 = 100 %
inline float sngPrintScale = 1; // the scale drawn at now: sngPrintBi on paper, smaller in the preview
inline PrintSurface *pPrintDevice = nullptr;
inline float sngPrintTitleSize = 16; // points
inline float sngPrintContentSize = 10; // points

// The program's own millimetre, in twips (not 1440 / 25.4).
constexpr double TwipsPerMm = 56.7;

// Section of the settings of one print mode: "Print" followed by the mode number.
QString SectionOf(long mode);
// Reads the seven keys of the current mode's section into the state. A stored text that is not a number (or not a
// Boolean) raises a PrintError, which the print job reports.
void GetPrintSet();
// Writes the state back into the section of the current mode; cekSize is the preview's check box, "0" or "1".
void SavePrintSet(bool cekSize);

// Numbers in the settings are written and read in the C locale, as the shortest text of the single-precision value.
QString SingleText(float value);
float ReadSingle(const QString &section, const QString &key, float defaultValue);
bool ReadBoolean(const QString &section, const QString &key, bool defaultValue);

// The surface being drawn on; a PrintError when there is none.
PrintSurface &Device();
// Item n (1-based) of the content list; a PrintError when the list does not hold it.
QVariant Item(int n);
// Distances at the current scale, in twips.
double Mm(double millimetres);
double Tw(double twips);
double X0();
double Y0();
// Switches the surface to the title font or to the content font, both at the current scale.
void TitleFont();
void ContentFont();
// Writes a text on the surface at a position; into its room when the form being drawn planned a text there.
void PrintAt(double x, double y, const QVariant &value);
// Places a title centred over a frame of the given width in millimetres, from X0 (or from left), at y.
void PrintTitleCentred(const QString &title, double frameWidthMm, double y);
void PrintTitleCentredFrom(double left, const QString &title, double frameWidthMm, double y);
// A document's title from section "Print", with the layout's own default.
QString Title(const QString &key, const QString &layoutDefault);
// The current year as the receipt titles write it.
QString YearText();

// After the resume point of a layout a failing statement is skipped and drawing goes on with the next one.
void Resume(const std::function<void()> &statement);

// Draws the layout of a print mode on the current surface; nothing for a mode without a layout.
void PrintLayout(long mode);
// Layouts of modes not built here join the dispatch through this table (mode -> drawing function).
void RegisterLayout(long mode, std::function<void()> layout);
void UnregisterLayout(long mode);
// Draws the current mode whole on a page of its own at the print scale and only then sends it to the output, so a
// failure on the way sends nothing; the surface and scale drawn at before are restored on every path.
void PrintToOutput();

// Mode 30: receipt on plain paper; mode 31: receipt on pre-printed stationery.
void PrintReceipt();
void PrintReceiptTaoDa();
// Mode 40: dispatch work order; mode 41: construction work order.
void PrintDispatchOrder();
void PrintConstructionOrder();
// Mode 1: the registration card; mode 20: the relocation record.
void PrintUserTable();
void PrintRelocation();

// Restores the state at the end of a scope: the preview puts its own surface and scale back on every path.
class StateGuard
{
public:
    StateGuard();
    ~StateGuard();
    StateGuard(const StateGuard &) = delete;
    StateGuard &operator=(const StateGuard &) = delete;

private:
    PrintSurface *m_device;
    float m_scale;
};

} // namespace basPrintTv
