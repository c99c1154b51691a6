#include "TblPrint.h"

#include "basPrintTv.h"
#include "core/Seams.h"
#include "fPrint.h"
#include "fx.h"

#include <QPointer>

void TblPrint::SetInfo()
{
    fx::InitFx();
    // An open preview shows the print state, which this job replaces: what was adjusted there is stored for the job
    // it was made for, and the preview then shows this job with this job's own settings.
    QPointer<fPrint> preview = fPrint::Instance();
    if (preview)
        preview->SaveSet();
    basPrintTv::cPrintContent = cContent;
    basPrintTv::iPrintMode = iPrintTvMode;
    basPrintTv::bPrintTaoDa = blnTaoDa;
    // The printer is drawn on through a page of its own in doPrint; until then nothing else is the surface.
    basPrintTv::pPrintDevice = bWithPrinter ? nullptr : pObj;
    basPrintTv::GetPrintSet();
    basPrintTv::sngPrintScale = basPrintTv::sngPrintBi;
    if (preview)
        preview->LoadJob();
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
