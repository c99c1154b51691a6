#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class fMain;

// The borderless start-up window. Its timer's first tick loads the login dialog and the main window, whose
// start-up does the rest; a click or a key before that tick ends the program.
class fSplash : public QWidget
{
    Q_OBJECT

public:
    explicit fSplash(QWidget *parent = nullptr);
    ~fSplash() override;

    // "Ver:" followed by major.minor.revision of the program.
    static QString versionText();

    QLabel *lblVer = nullptr;
    QTimer *Timer1 = nullptr;
    QLabel *lblStarting = nullptr; // "正在启动 ...", or what the start-up waits for
    QLabel *lblWaitReason = nullptr; // why it waits; hidden while it does not
    // The main window made by the tick (nullptr before it).
    fMain *mainWindow() const { return m_main; }
    bool ticked() const { return m_ticked; }

signals:
    // The tick found that the program must end (no login, or a start-up check refused).
    void programEnded();

public slots:
    void Timer1_Timer();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    fMain *m_main = nullptr;
    bool m_ticked = false;
};

// Closes the splash window when one is showing (the start-up does so before its first question).
void CloseSplash();
// While the start-up waits for another workstation, the splash shows what it waits for and why, and the main window,
// which cannot paint itself meanwhile, is hidden; an empty waiting text puts "正在启动 ..." and the main window back.
// Nothing else happens when no splash is showing.
void ShowSplashWait(const QString &waiting, const QString &reason);
