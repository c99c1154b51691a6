#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The backup dialog: backup of the data file into a chosen folder (bBackUp True) or, from the login dialog, the
// restore of the data file from a folder's sfBackUp.dat (bBackUp False). The mode is read when it is made.
class sBeiFen : public QDialog
{
    Q_OBJECT
public:
    explicit sBeiFen(QWidget *parent = nullptr);
    ~sBeiFen() override;

    bool backupMode() const { return m_backup; }
    // Recomputes the labels and the OK button from the chosen folder.
    void DoSub();
    // The folder as if the operator had picked it.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QString pathLabel() const;
    bool okEnabled() const;
    // A restore closed the data file (whether or not its copy succeeded): the program ends.
    bool restoreAttempted() const { return m_restoreAttempted; }

public slots:
    void cmdAdd_Click();
    void cmdCancel_Click();

private:
    void chooseFolder();

    bool m_backup = true;
    bool m_restoreAttempted = false;
    QString m_folder;
    QLabel *lbl = nullptr;
    QLineEdit *Dir1 = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *LblPath = nullptr;
    QLabel *ImgTip = nullptr;
    QLabel *lblTip = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;
};
