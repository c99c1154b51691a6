#include "Globals.h"

void CloseDataFile()
{
    rSysUser.reset();
    rLog.reset();
    rPrintSetup.reset();
    rSystem.reset();
    if (dbData)
        dbData->close();
    dbData.reset();
    if (wsData)
        wsData->close();
    wsData.reset();
}
