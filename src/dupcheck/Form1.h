#pragma once

#include "SeenValues.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace engine {
class Database;
class Recordset;
} // namespace engine

// The duplicate checker's one window: open a data file, pick a table and a field, list the repeated values.
// All feedback goes to the caption; the window never shows a message box.
class Form1 : public QDialog
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Remembers text; when it was seen before in this check (letter case ignored), lists it instead.
    void DoFindSame(QString text);

    // Event handlers, public so that a caller can drive the window as a user would.
    void txtpath_Change();
    void cmdOpen_Click();
    void cboTable_Click();
    void cboTable_Scroll();
    void cmdFind_Click();

    std::shared_ptr<engine::Database> dbSource;
    std::shared_ptr<engine::Recordset> rSource;
    std::optional<dupcheck::SeenValues> cSeen;

    QLabel *Label2 = nullptr;
    QLineEdit *txtpath = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtCanShu = nullptr;
    QPushButton *cmdOpen = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *cboTable = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cboField = nullptr;
    QPushButton *cmdFind = nullptr;
    QListWidget *List1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A wait for another program's lock: the caption says so and why, the pointer is the hourglass, and the
    // window is painted now and again, since the event loop does not run meanwhile.
    void showLockWait(bool waiting);
    void paintDuringLockWait();
    QString m_captionBeforeWait;
    bool m_waiting = false;

    void buildControls();
    void Form_Load();
    // The repeated values into List1; the description of the first failure, empty when every row was read.
    QString runCheck();
};
