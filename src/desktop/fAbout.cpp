/*
 * Builds a modal About box, plays a sound while constructing it and centres the box whenever it is
 * shown. The sound's path comes from the environment and goes to a replaceable player function; a
 * missing path, a missing file or an exception just leaves the box silent. A click closes the box
 * through mousePressEvent, and an event filter does the same for clicks on the warning text.
 */
#include "fAbout.h"

#include "modGlobeForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace {

const QString kProduct = QStringLiteral("Ostrivan");

// The result tells whether a player was started, not whether the sound was heard. The search ends
// at the first program found, even if starting that one fails.
bool playWithSystemPlayer(const QString &file)
{
    // The first player the desktop has; the file is passed as an argument, never through a shell.
    for (const QString &player : { QStringLiteral("paplay"), QStringLiteral("aplay") }) {
        const QString program = QStandardPaths::findExecutable(player);
        if (!program.isEmpty())
            return QProcess::startDetached(program, { file });
    }
    return false;
}

// The function-local static is set up at its first use, and the returned reference lets
// setSoundPlayer replace the player for later boxes.
std::function<bool(const QString &)> &soundPlayer()
{
    static std::function<bool(const QString &)> player = playWithSystemPlayer;
    return player;
}

// The product name drawn three times with small offsets, so that it looks shadowed.
class ShadowTitle : public QLabel
{
public:
    explicit ShadowTitle(QWidget *parent) : QLabel(kProduct, parent)
    {
        QFont f(QStringLiteral("Noto Serif CJK SC"));
        f.setPointSizeF(15.75);
        f.setBold(true);
        setFont(f);
        // The 6 extra pixels hold the 1-pixel gap above the text and the 2-pixel offset of the
        // lowest layer.
        setMinimumHeight(QFontMetrics(f).height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        const QFontMetrics fm(font());
        const int x = (width() - fm.horizontalAdvance(text())) / 2;
        const int y = fm.ascent() + 1;
        // Drawn from back to front: the green text without offset comes last and covers the blue
        // and black copies. With a 200-pixel label and a 120-pixel text, the layers start at x =
        // 42, 41 and 40.
        const std::array<std::pair<QPoint, QColor>, 3> layers { {
            { QPoint(2, 2), Qt::black },
            { QPoint(1, 1), Qt::blue },
            { QPoint(0, 0), QColor(0, 128, 0) },
        } };
        for (const auto &[offset, color] : layers) {
            p.setPen(color);
            p.drawText(x + offset.x(), y + offset.y(), text());
        }
    }
};

} // namespace

fAbout::fAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(kProduct);
    setModal(true);

    lblTitle = new ShadowTitle(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblVer = new QLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    lblVer->setAlignment(Qt::AlignCenter);
    lblWarning = new QLabel(warningText(), this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #404040;"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVer);
    layout->addWidget(lblWarning);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);
    lblWarning->setFixedWidth(340);

    lblWarning->installEventFilter(this);

    // The load: the sound first, then the version, at every opening.
    PlaySound();
    lblVer->setText(versionText());
}

void fAbout::setSoundPlayer(std::function<bool(const QString &)> player)
{
    // An empty function puts the default player back.
    soundPlayer() = player ? std::move(player) : playWithSystemPlayer;
}

QString fAbout::versionText()
{
    // Missing parts count as zero, so a version "3.2" reads "Ver:3.2.0".
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("Ver:%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString fAbout::soundFile()
{
    QString windows = qEnvironmentVariable("WINDIR");
    if (windows.isEmpty())
        windows = qEnvironmentVariable("SystemRoot");
    if (windows.isEmpty())
        return QString();
    return QDir(windows).filePath(QStringLiteral("Media/The Microsoft Sound.wav"));
}

QString fAbout::warningText()
{
    return QStringLiteral("警告：本程序受著作权法和国际条约保护。未经许可，擅自复制、传播或销售本程序的全部或部分，"
                          "将承担法律责任。");
}

void fAbout::PlaySound()
{
    // The constructor calls this, so an exception let through would keep the box from opening.
    try {
        const QString file = soundFile();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        soundPlayer()(file);
    } catch (...) {
    }
}

void fAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    modGlobe::CentreOnScreen(this);
}

void fAbout::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}

// Returning true consumes the press, so it does not travel on to mousePressEvent and accept the
// dialog a second time.
bool fAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == lblWarning) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
