#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class fMain;

// The borderless start-up window (the steps after it reach it through SplashNotices.h). Its timer's first tick loads
// the login dialog and the main window, whose start-up does the rest; a click or a key before that tick ends the
// program.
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
    // What the start-up waits for and why (SplashNotices.h); an empty waiting text puts "正在启动 ..." back.
    void showWait(const QString &waiting, const QString &reason);

    fMain *m_main = nullptr;
    bool m_ticked = false;
    QPointer<QWidget> m_hiddenForWait; // the main window, while the splash shows the wait in its place
};
