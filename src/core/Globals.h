#pragma once

#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>
#include <memory>

// The process-wide state every window shares, under the names the windows know it by.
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
inline float sngStep = 0.0f;
inline QPointer<QLabel> pStatusPanel;
inline QPointer<QTreeWidget> pCurList;
inline QPointer<QProgressBar> pProgressBar; // the main window's progress bar
inline short iOpenForms = 0;
inline bool bBackUp = false;
inline bool bStar = false;

// Shows a short message in the first panel of the main window's status bar, when there is one.
void SetStatusText(const QString &text);

// Drops the data file and every standing recordset (before a copy, a compaction or a restore).
void CloseDataFile();
