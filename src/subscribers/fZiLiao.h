#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class fNewUser;

namespace engine {
class Recordset;
}

// "用户:<name>　其它资料": the current subscriber's balance and paid-until date, and the free-text memo 其它资料,
// which OK writes into the subscriber form's current row. Loaded anew for each opening, unloaded by both buttons.
class fZiLiao : public QDialog
{
    Q_OBJECT
public:
    // The click of the form's "&Z 该用户其它资料": fills the dialog from the form's current row and shows it
    // modally. A row without a name gets a warning instead; a form without a current row gets a notice.
    static void Open(fNewUser &form);
    // The dialog while it is loaded, else nullptr.
    static fZiLiao *instance();

    void OKButton_Click();
    void CancelButton_Click();

    // Texts the two value labels show for a balance and a date.
    static QString BalanceText(const QVariant &value);
    static QString DateText(const QVariant &value);

    QLabel *Label1 = nullptr;
    QLabel *lblYuE = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblEnd = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *txtOthers = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    ~fZiLiao() override;

private:
    fZiLiao(QWidget *owner, std::shared_ptr<engine::Recordset> rs);

    // The recordset of the subscriber form's data control, standing on the subscriber shown.
    std::shared_ptr<engine::Recordset> m_rs;
    QString m_name; // of the subscriber, as the title names it
    // Another workstation changed or deleted the subscriber since the form showed it: the form shows the file as
    // it is now.
    std::function<void()> m_changedElsewhere;
};
