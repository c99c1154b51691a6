#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The window the login dialog logs into: told of the operator who logged in, and of an operator who gave up.
class LoginHost
{
public:
    virtual ~LoginHost() = default;
    // name logged in: the dialog is accepted next.
    virtual void loggedIn(const QString &name) = 0;
    // The operator gave up (or chose to end the program): the program is to end.
    virtual void loginAbandoned() = 0;
};

// The login dialog "系统登录". doLoadDATA locates and opens the data file and fills the operator list; the dialog
// is then shown modally by the main window. The maintenance options 1 to 3 (repair, restore, compaction) are
// offered only when a library registered the commands "fEnter.Option1" to "fEnter.Option3"; each such command
// does its whole work (closing and reopening the data file included) and the dialog then looks the chosen
// operator up again.
class fEnter : public QDialog
{
    Q_OBJECT

public:
    explicit fEnter(LoginHost *host, QWidget *parent = nullptr);

    // Locates and opens the data file and fills the operator list; tells the host (and closes the dialog) when the
    // operator gives up.
    void doLoadDATA();

    // The caption before any hint: "系统登录".
    static QString baseCaption();
    // "--初始密码为" followed by the initial password of the delivered files.
    static QString initialPasswordHint();

    // Offers the registered maintenance options (called at show time; tests may call it directly).
    void refreshOptions();
    bool optionsExpanded() const;

    QComboBox *cboCZY = nullptr;
    QLineEdit *txtId = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOptions = nullptr;
    QGroupBox *fraOptions = nullptr;
    std::array<QRadioButton *, 4> optDo {};

public slots:
    void cboCZY_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdOptions_Click();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A data file this user may not write opens for reading: the operator is told why, once, when it opens.
    void tellIfReadOnly();
    bool openDataFile(QString *description);
    void setExpanded(bool expanded);
    void login();

    LoginHost *m_host = nullptr;
};
