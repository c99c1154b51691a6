#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QWidget;
struct SystemOptions;

// The options dialog "系统设置": the settings of section "System" on four pages, and the reset into the
// initial-entry mode. Counts as an open window while it exists.
class fSetting : public QDialog
{
    Q_OBJECT

public:
    explicit fSetting(QWidget *parent = nullptr);
    ~fSetting() override;

    // Fills every control from the settings and the serial box from System.liushuihao.
    void GetSet();
    // Writes every key, then the log row "系统设置".
    void SaveSet();

    // The options as the controls show them.
    SystemOptions shownOptions() const;
    void showOptions(const SystemOptions &options);
    int currentTab() const;
    void selectTab(int index);
    QWidget *page(int index) const;

    QTabBar *tbsOptions = nullptr;
    std::array<QWidget *, 4> PicOptions {};
    QLineEdit *txtTitle = nullptr;
    QCheckBox *cekAutoBackUp = nullptr;
    QLineEdit *txtPath = nullptr;
    QPushButton *cmdPath = nullptr;
    QPushButton *cmdReset = nullptr;
    QLineEdit *txtBeiZhu = nullptr;
    QLineEdit *txtAutoStop = nullptr;
    QLineEdit *txtPayNumStart = nullptr;
    QSpinBox *txtDate = nullptr; // the day box with its up-down control UpDown1
    QCheckBox *cekReMony = nullptr;
    QCheckBox *cekMoneyEdit = nullptr;
    QCheckBox *CekCancelDate = nullptr;
    QLineEdit *txtPaigondDanBanHao = nullptr;
    QLineEdit *txtAutoNum = nullptr;
    std::array<QRadioButton *, 2> OptYiJiao {};
    QDateEdit *dtpYiJiao = nullptr;
    QLineEdit *txtyuEYiJiao = nullptr;
    std::array<QRadioButton *, 2> OptQianFei {};
    QDateEdit *dtpQianFei = nullptr;
    QLineEdit *txtYuEQianFei = nullptr;
    QComboBox *cboShuFei = nullptr;
    QComboBox *cboShiGongDan = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

public slots:
    void tbsOptions_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdPath_Click();
    void cmdReset_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildSystemPage();
    QWidget *buildPaymentPage();
    QWidget *buildSubscriberPage();
    QWidget *buildFormatPage();
    void nextTab();
    bool m_open = true;
};
