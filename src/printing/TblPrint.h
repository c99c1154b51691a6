#pragma once

#include <QVariantList>

class PrintSurface;

// One print request: the caller fills the content list and the print mode, calls SetInfo, then either doSetup
// (preview and layout setup) or, with bWithPrinter set, doPrint(0). The object lives for that one request.
class TblPrint
{
public:
    long iPrintTvMode = 0;
    // Handed to the print state by SetInfo; the mode's stored setting bTaoDa then decides.
    bool blnTaoDa = false;
    QVariantList cContent;
    // Surface used instead of the printer while bWithPrinter is false.
    PrintSurface *pObj = nullptr;
    bool bWithPrinter = false;

    // Puts the job into the print state: its own copy of the content, the mode, the surface and the mode's
    // settings. Errors (a stored setting that is not a number) reach the caller.
    void SetInfo();
    // Draws the document. On the printer it is drawn whole first and sent only then, so a failure on the way sends
    // nothing; any failure is shown to the operator. The argument is not used.
    void doPrint(int iLeiXingMode);
    // Shows the preview and layout window, which works on the print state alone; returns at once.
    void doSetup();
};
