#pragma once

#include "core/Globals.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// The column chooser "输出列表项": the fields of the recordset a window shows, ticked = shown. Serves the general
// list window ("fPView"), the subscriber list ("User") and the saved queries ("IsQuery"), by sListMode.
class fToList : public QDialog
{
    Q_OBJECT

public:
    explicit fToList(QWidget *owner = nullptr);

    // Opens the chooser for sListMode: modeless beside the list window, modal for the other two.
    static fToList *Open();

    // Lists the fields of R, ticking those not hidden; false after an error.
    bool DoAddFieldName(engine::Recordset *R);
    void DoSel(bool bSel);
    // The SELECT text of the ticked fields, in field order ("SELECT 编号, 名称").
    QString SelectText() const;

    QListWidget *Lst = nullptr;
    QPushButton *CmdList = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdAllSel = nullptr;
    QPushButton *CmdCanCel = nullptr;

public slots:
    void CmdList_Click();
    void CmdOk_Click();
    void cmdClear_Click() { DoSel(false); }
    void cmdAllSel_Click() { DoSel(true); }
    void CmdCanCel_Click() { close(); }

private:
    void Form_Load();
    RecordsetPtr m_source; // kept while the chooser is open
};
