#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolBar;
class fEnter;

// The multiple-document main window. startUp() is its load: it finds and opens the data file through the login
// dialog, logs an operator in, applies the started state and runs the month-change check.
//
// Every menu command runs its window through the command registry (Commands::run) under these names, so the
// libraries above the core only register what they open:
//   sBeiFen (backup dialog, bBackUp already set), fSysUser (operators, modal), sCngCZY (change of operator),
//   fSetting (options), fAZRY, fQiYi, fYHLX, fSFLX (dictionaries), fNewUser, fPaiGongDan, fUser, fFindUser,
//   fPay, fViewMoney, fRPDangBanToravex, fQuery, fAbout, the lists mnuNoStop, mnuStopCalc, mnuUserY, mnuUserW,
//   mnuUserT and mnuUserTongJI, the compaction mnuCompar, the printer setup PrintSetup, the log view ViewLog
//   (the whole table 上机日志 in the general list window), the exit backup sBeiFen.ExitBackup (run after the
//   data file is closed) and the monthly deduction fCalc.Calc.
// Rights and log rows are handled here; a command name that nothing registered does nothing.
class fMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit fMain(QWidget *parent = nullptr);
    ~fMain() override;

    // The one main window of the process (nullptr when none exists).
    static fMain *instance();

    // The load of the main window: the whole start-up. Returns false when the program must end.
    bool startUp();

    // The login dialog the start-up uses; created on demand.
    fEnter *loginDialog();

    // The program must end: start-up stops and closing asks nothing.
    bool bUnload = false;
    // A login succeeded.
    bool bEnter = false;

    // Panel 1 to 7 of the status bar.
    QLabel *panel(int index) const;
    QAction *toolButton(int index) const; // 1 to 12
    QAction *menuItem(const QString &controlName) const;
    QMdiArea *mdiArea() const { return m_mdi; }
    QString helpFile() const { return m_helpFile; }
    // True once the program was told to end (after a refusal of the start-up checks or a completed close).
    bool ended() const { return m_ended; }

    // Applies the started state (System.Star) to the menus and toolbar button 5.
    void applyStartedState(bool started);
    // The first-use stamp; false when the operator did not confirm today's date.
    bool firstUseStamp();
    // The month-change check after login; false when the program must end.
    bool monthChangeCheck();
    // Closes the window with its usual close steps, then ends the program whatever the answers were.
    void endProgram();

    // Menu items as the other windows reach them.
    QAction *mnuCZY = nullptr;
    QAction *mnuStar = nullptr;
    QMenu *mnuUser = nullptr;
    QMenu *mnuSF = nullptr;
    QMenu *mnuPopMenu = nullptr;
    QToolBar *tbr = nullptr;
    QStatusBar *Pic = nullptr; // bottom strip: the status bar panels and the progress bar
    QProgressBar *Prb = nullptr;

signals:
    // The program is to end (the application quits on it).
    void programEnded();

public slots:
    void mnuCopyFile_Click();
    void mnuChangId_Click();
    void mnuCZY_Click();
    void mnuChangeCZY_Click();
    void mnuSysOption_Click();
    void mnuPrintSetup_Click();
    void mnuLogView_Click();
    void mnuDelet_Click();
    void mnuExit_Click();
    void mnuAZRY_Click();
    void mnuQiYi_Click();
    void mnuJiBue_Click();
    void mnuLeiXing_Click();
    void mnuStar_Click();
    void mnuNewUser_Click();
    void mnuPaiGongDan_Click();
    void mnuViewUser_Click();
    void mnuNoStop_Click();
    void mnuStopCalc_Click();
    void mnuQueryUser_Click();
    void mnuUserY_Click();
    void mnuUserW_Click();
    void mnuUserT_Click();
    void mnuSFLR_Click();
    void mnuViewSF_Click();
    void mnuJieZhang_Click();
    void mnuUserFind_Click();
    void mnuCompar_Click();
    void mnuUserTongJI_Click();
    void mnuToolbar_Click();
    void mnuStatus_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuTopic_Click();
    void mnuHlpSerch_Click();
    void mnuAbout_Click();
    // Runs the Click of the menu item behind toolbar button index (1 to 12).
    void tbr_ButtonClick(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QAction *addItem(QMenu *menu, const QString &caption, const QString &name, void (fMain::*slot)(),
        const QKeySequence &shortcut = QKeySequence());
    void showHint(QAction *action);
    void tickClock();

    QMdiArea *m_mdi = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QAction *, QString> m_hints;
    std::array<QAction *, 12> m_buttons {};
    std::array<QLabel *, 7> m_panels {};
    QTimer *m_clock = nullptr;
    QPointer<fEnter> m_enter;
    QString m_helpFile;
    bool m_closed = false;
    bool m_forceEnd = false;
    bool m_ended = false;
};
