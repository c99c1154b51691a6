#include "TblPrint.h"

#include "basPrintTv.h"
#include "core/Seams.h"
#include "fPrint.h"
#include "fx.h"

void TblPrint::SetInfo()
{
    fx::InitFx();
    basPrintTv::cPrintContent = cContent;
    basPrintTv::iPrintMode = iPrintTvMode;
    basPrintTv::bPrintTaoDa = blnTaoDa;
    // The printer is drawn on through a page of its own in doPrint; until then nothing else is the surface.
    basPrintTv::pPrintDevice = bWithPrinter ? nullptr : pObj;
    basPrintTv::GetPrintSet();
    basPrintTv::sngPrintScale = basPrintTv::sngPrintBi;
}

void TblPrint::doPrint(int)
{
    try {
        SetInfo();
        if (!bWithPrinter) {
            basPrintTv::PrintLayout(basPrintTv::iPrintMode);
            return;
        }
        basPrintTv::PrintToOutput();
    } catch (const std::exception &e) {
        Seams::MsgBox(QString::fromStdString(e.what()), Seams::OkOnly, Seams::Critical);
    }
}

void TblPrint::doSetup()
{
    fPrint::ShowWindow();
}
