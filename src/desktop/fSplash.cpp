#include "fSplash.h"

#include "SplashNotices.h"

#include "Commands.h"
#include "core/ModSql.h"
#include "core/modGlobe.h"
#include "fMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVersionNumber>

namespace {
const QString kStarting = QStringLiteral("正在启动 ...");
} // namespace

fSplash::fSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    RegisterSplash(this, [this](const QString &waiting, const QString &reason) { showWait(waiting, reason); });
    setObjectName(QStringLiteral("fSplash"));
    resize(420, 260);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xEE, 0xF6));
    setPalette(pal);

    // The product name twice, a shadow one pixel across and down.
    QFont big = font();
    big.setPointSize(28);
    big.setBold(true);
    auto *shadow = new QLabel(QStringLiteral("Ostrivan"), this);
    shadow->setFont(big);
    shadow->setStyleSheet(QStringLiteral("color: green"));
    shadow->move(41, 61);
    auto *name = new QLabel(QStringLiteral("Ostrivan"), this);
    name->setFont(big);
    name->setStyleSheet(QStringLiteral("color: black"));
    name->move(40, 60);
    lblStarting = new QLabel(kStarting, this);
    lblStarting->setObjectName(QStringLiteral("lblStarting"));
    lblStarting->move(40, 150);
    lblWaitReason = new QLabel(this);
    lblWaitReason->setObjectName(QStringLiteral("lblWaitReason"));
    lblWaitReason->setWordWrap(true);
    lblWaitReason->setGeometry(40, 170, 360, 40);
    lblWaitReason->hide();
    lblVer = new QLabel(versionText(), this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    lblVer->move(40, 215);

    // The schema upgrade speaks first: the splash gets out of its way.
    ModSql::SetBeforeUpgradeMessage([] { CloseSplash(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &fSplash::Timer1_Timer);
    Timer1->start();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().topLeft());
}

fSplash::~fSplash() = default;

QString fSplash::versionText()
{
    QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("Ver:%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

void fSplash::Timer1_Timer()
{
    // Only the first tick counts: the splash is closed during it.
    Timer1->stop();
    if (m_ticked)
        return;
    m_ticked = true;
    try {
        m_main = new fMain;
        connect(m_main, &fMain::programEnded, this, &fSplash::programEnded);
        m_main->loginDialog();
    } catch (...) {
        modGlobe::ReportError();
    }
    try {
        if (m_main)
            m_main->startUp();
    } catch (...) {
        modGlobe::ReportError();
    }
    try {
        Commands::run(QStringLiteral("CreateListPrinter"));
    } catch (...) {
        modGlobe::ReportError();
    }
    CloseSplash();
}

void fSplash::mousePressEvent(QMouseEvent *)
{
    close();
}

void fSplash::keyPressEvent(QKeyEvent *)
{
    close();
}

void fSplash::closeEvent(QCloseEvent *event)
{
    // Before the first tick no other window exists: closing the splash ends the program.
    if (!m_ticked) {
        Timer1->stop();
        emit programEnded();
    }
    event->accept();
}

void fSplash::showWait(const QString &waiting, const QString &reason)
{
    // The main window is shown before the data file opens and cannot paint itself until the wait is over: under a
    // window manager it would stand black, the size of the screen. It goes for as long as the wait lasts, and the
    // splash, at the front, is all there is to see.
    if (waiting.isEmpty() && m_hiddenForWait) {
        m_hiddenForWait->show();
        m_hiddenForWait.clear();
    }
    if (!isVisible())
        return;
    lblStarting->setText(waiting.isEmpty() ? kStarting : waiting);
    lblStarting->adjustSize();
    lblWaitReason->setText(reason);
    lblWaitReason->setVisible(!waiting.isEmpty());
    if (waiting.isEmpty())
        return;
    if (QWidget *main = mainWindow(); main && main->isVisible()) {
        m_hiddenForWait = main;
        main->hide();
    }
    raise();
}
