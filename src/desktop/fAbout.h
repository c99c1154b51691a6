#pragma once

#include <QDialog>
#include <functional>

class QLabel;

// The About box: the product name, the program's version and a notice against unlicensed copying. The provider has
// no web page or mail address for this product, so the box offers no link rather than a made-up one. Plays the
// platform's start-up sound when it opens; any click on it closes it.
class fAbout : public QDialog
{
    Q_OBJECT

public:
    explicit fAbout(QWidget *parent = nullptr);

    // Starts the start-up sound without waiting for it; a missing file or player is ignored.
    void PlaySound();
    // "Ver:" with major.minor.revision of the program's version.
    static QString versionText();
    // The Windows start-up sound file, from the Windows folder the environment names; empty when there is none.
    static QString soundFile();
    static QString warningText();

    // Replaceable for tests: what plays a sound file. Returns false on failure.
    static void setSoundPlayer(std::function<bool(const QString &)> player);

    QLabel *lblTitle = nullptr;
    QLabel *lblVer = nullptr;
    QLabel *lblWarning = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
