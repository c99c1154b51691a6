#pragma once

#include "fEnter.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolBar;

// The multiple-document main window. startUp() is its load: it finds and opens the data file through the login
// dialog, logs an operator in, applies the started state and runs the month-change check.
//
// Every menu command runs its window through the command registry (Commands::run) under these names, so the
// libraries above the desktop only register what they open:
//   sBeiFen (backup dialog, bBackUp already set), fSysUser (operators, modal), sCngCZY (change of operator),
//   fSetting (options), fAZRY, fQiYi, fYHLX, fSFLX (dictionaries), fNewUser, fPaiGongDan, fUser, fFindUser,
//   fPay, fViewMoney, fRPDangBanToravex, fQuery, fAbout, the lists mnuNoStop, mnuStopCalc, mnuUserY, mnuUserW,
//   mnuUserT and mnuUserTongJI, the compaction mnuCompar, the printer setup PrintSetup, the log view ViewLog
//   (the whole table 上机日志 in the general list window), the exit backup sBeiFen.ExitBackup (run after the
//   data file is closed) and the monthly deduction fCalc.Calc.
// Rights and log rows are handled here; a command name that nothing registered does nothing, and an error raised
// inside a command is skipped like any failing step of a handler.
//
// The list popup menu mnuPopMenu acts on the current list (pCurList, see ListMenus.h); it prints, previews and
// exports it through the list print module (ListOutput in ListWindow.h).
class fMain : public QMainWindow, public LoginHost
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
    // What the login tells the window: the operator's name in panel 3, the operators command for the
    // administrator alone, bEnter; or bUnload when the operator gave up.
    void loggedIn(const QString &name) override;
    void loginAbandoned() override;

    // The program must end: start-up stops and closing asks nothing.
    bool bUnload = false;
    // A login succeeded.
    bool bEnter = false;

    // Panel 1 to 7 of the status bar.
    QLabel *panel(int index) const;
    QAction *toolButton(int index) const; // 1 to 12
    QAction *menuItem(const QString &controlName) const;
    QMdiArea *mdiArea() const { return m_mdi; }
    // True once the program was told to end (after a refusal of the start-up checks or a completed close).
    bool ended() const { return m_ended; }

    // Applies the started state (System.Star) to the menus and toolbar button 5.
    void applyStartedState(bool started);
    // bStar and the menus follow the started state; toolbar button 5 keeps its caption.
    void showStartedMenus(bool started);
    // The first-use stamp; false when the operator did not confirm today's date.
    bool firstUseStamp();
    // The month-change check after login; false when the program must end.
    bool monthChangeCheck();
    // Closes the window with its usual close steps, then ends the program whatever the answers were.
    void endProgram();

    // The one-line hint panel 1 shows while the pointer rests on a menu item.
    QString hintFor(QAction *action) const;
    // The picture of a menu item by its key (备份, 预览, 查看, 权限, ...); a null icon for an unknown key.
    QIcon menuIcon(const QString &key) const;
    // The colour of the check mark a ticked item with a picture shows over its faded picture.
    static constexpr QRgb kCheckMarkColor = 0xff0b7a1e;
    static QIcon withCheckMark(const QIcon &picture);
    // The window menu with the platform's window commands and the About item "&关于Ostrivan...".
    QMenu *systemMenu() const { return m_sysMenu; }
    // The window commands of the window menu, in the order the menu shows them.
    enum SysCommand : int { SysRestore, SysMove, SysSize, SysMinimize, SysMaximize, SysClose, SysAbout };
    QAction *systemMenuItem(SysCommand command) const;
    // Enables the list popup's items while there is a current list; the menu does it itself before it shows.
    void refreshListMenu();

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
    // The list popup menu.
    void mnuForcolor_Click();
    void mnuBackColor_Click();
    void mnuFont_Click();
    void mnuPopList_Click();
    void mnuPopIcon_Click();
    void mnuPopSmallIcon_Click();
    void mnuPopReport_Click();
    void mnuPopGrid_Click();
    void mnuPopSel_Click();
    void mnuPopFullRow_Click();
    void mnuMulicSel_Click();
    void mnuPrint_Click();
    void mnuPreview_Click();
    void mnuOut_Click();
    // Runs the Click of the menu item behind toolbar button index (1 to 12).
    void tbr_ButtonClick(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    // The toolbar is shown and hidden through 工具栏 &T only, so the frame offers no menu of its own.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    void buildMenus();
    void buildListMenu();
    void buildSystemMenu();
    void buildIcons();
    void systemMenuHovered(QAction *action);
    void systemMenuTriggered(QAction *action);
    bool runCommand(const QString &name);
    void putOutList(bool exportList, bool preview);
    void buildToolbar();
    void buildStatusBar();
    QAction *addItem(QMenu *menu, const QString &caption, const QString &name, void (fMain::*slot)(),
        const QKeySequence &shortcut = QKeySequence());
    void showHint(QAction *action);
    void tickClock();
    void showKeyLocks();

    QMdiArea *m_mdi = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QAction *, QString> m_hints;
    QHash<QString, QIcon> m_icons;
    QMenu *m_sysMenu = nullptr;
    QHash<int, QAction *> m_sysItems;
    std::array<QAction *, 12> m_buttons {};
    std::array<QLabel *, 7> m_panels {};
    QTimer *m_clock = nullptr;
    QPointer<fEnter> m_enter;
    bool m_closed = false;
    bool m_forceEnd = false;
    bool m_ended = false;
};
