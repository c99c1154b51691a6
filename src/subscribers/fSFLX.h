#pragma once

#include "core/Globals.h"

#include "engine/Recordset.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

// Business fee types (table 收费类型): names and standard amounts that the payment window offers besides the
// monthly rent. The three basic fees stay; their amounts may change.
class fSFLX : public QWidget
{
    Q_OBJECT

public:
    explicit fSFLX(QWidget *parent = nullptr);
    ~fSFLX() override;

    static fSFLX *instance();
    // The fees every counter needs; they cannot be deleted.
    static bool isStandardFee(const QString &name);

    bool Form_Load();
    void ClearTxt();
    void Lst_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();

    QListWidget *Lst = nullptr;
    QLineEdit *txtMingCheng = nullptr;
    QLineEdit *txtMoney = nullptr;
    QLineEdit *txtShuoMing = nullptr;
    QLineEdit *txtBeiZhu = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // False (after focusing the box) when the name or the amount is missing, or a value cannot be stored as shown
    // (then with a message naming the box).
    bool inputsComplete();
    void writeFields();
    // Writes the inputs into a new row or into the row being edited; a failure is reported and nothing is kept.
    bool saveEntry(bool adding);
    bool findEntry(const QString &name);
    // A row other than those named own already has a fee-type name that reads as name (blanks around it,
    // width and letter case do not count).
    bool nameTaken(const QString &name, const QString &own = QString()) const;

    RecordsetPtr m_rs;
    // Another workstation changed or deleted the fee type shown: says so and lists the file as it is now.
    void changedElsewhere(const QString &what);

    engine::RowImage m_editRow; // the row found last, by a click on the list or by "修改 &E", as it was read
    bool m_counted = false;
    static QPointer<fSFLX> s_instance;
};
