#pragma once

#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QString>
#include <memory>

// The process-wide state every window shares, under the names the windows know it by. The parts of the main window
// that other windows reach are the desktop's (desktop/DesktopGlobals.h).
using RecordsetPtr = std::shared_ptr<engine::Recordset>;
using DatabasePtr = std::shared_ptr<engine::Database>;

inline std::shared_ptr<engine::Workspace> wsData;
inline DatabasePtr dbData;
inline RecordsetPtr rSysUser; // dynaset on SysUser, on the logged-in (or chosen) operator's row
inline RecordsetPtr rLog; // dynaset on 上机日志
inline RecordsetPtr rPrintSetup; // dynaset on PrintSetup
inline RecordsetPtr rSystem; // table recordset on System

inline bool bPageSetup = false;
inline QString sDataPath;
inline QString sOperator;
// The operator every data file is made with; a few commands are his alone.
inline const QString kAdministrator = QStringLiteral("管理员");
inline short iOpenForms = 0;
inline bool bBackUp = false;
inline bool bStar = false;

// Drops the data file and every standing recordset (before a copy, a compaction or a restore).
void CloseDataFile();
