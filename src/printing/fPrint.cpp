#include "fPrint.h"

#include "PrintOutput.h"
#include "basPrintTv.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "desktop/SeamDialogs.h"
#include "fx.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPointer<fPrint> g_instance;

// A top-level widget of its own is a "filler" to screen readers; the preview is a window of the program, and says
// so, under its title.
QAccessibleInterface *previewAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("fPrint") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

constexpr double TwipsPerMm = basPrintTv::TwipsPerMm;
constexpr int PanelTwips = 2100;

const char16_t *const HelpLines[] = {
    u"纸张大小设置：",
    u"1、打开‘控制面版",
    u"’-‘打印机’，",
    u"在打印机属性的设",
    u"置中，纸张选择‘",
    u"自定义’，并录入",
    u"实际单据尺寸。注",
    u"意：Win2000或XP",
    u"以上操作系统设置",
    u"：打印机和传真窗",
    u"口中，点击菜单‘",
    u"文件’->‘服务器",
    u"属性’，然后创建",
    u"一个新的格式，并",
    u"录入实际单据大小",
    u"保存后退出2、右键",
    u"点击打印机,弹出菜",
    u"单选择‘打印首选",
    u"项’或‘属性’,将",
    u"纸张设为刚刚自定",
    u"义好的尺",
    u"寸，Win200以上设",
    u"为刚才定义好的格",
    u"式 3、上面标准设",
    u"置中可调整",
    u"边距，调好参数直",
    u"至达到要求点‘关",
    u"闭’退出。",
};

int toPixelsX(double twips)
{
    return static_cast<int>(twips / fx::TwipsPerPixelX());
}

int toPixelsY(double twips)
{
    return static_cast<int>(twips / fx::TwipsPerPixelY());
}

// The paper picture: its paint event draws the current document.
class PaperWidget : public QWidget
{
public:
    PaperWidget(fPrint *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
    {
        // The paper shows the window background colour, not the grey of the backdrop it sits on.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(Qt::white));
        setPalette(pal);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_owner->PaintPaper(painter);
    }

private:
    fPrint *m_owner;
};

// The grey backdrop behind the paper, with the paper's drop-shadow frame.
class BackdropWidget : public QWidget
{
public:
    BackdropWidget(fPrint *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        setPalette(pal);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_owner->PaintBackdrop(painter);
    }

private:
    fPrint *m_owner;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------

UpDown::UpDown(QLineEdit *buddy, double min, double max, double step, QWidget *parent)
    : QWidget(parent), m_buddy(buddy), m_min(min), m_max(max), m_step(step)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto &[arrow, steps] : { std::pair(Qt::UpArrow, 1), std::pair(Qt::DownArrow, -1) }) {
        auto *b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
    }
}

void UpDown::stepBy(int steps)
{
    // The spinner follows whatever the box shows now, also a value the window or the operator put there.
    double v = fPrint::NumericValue(m_buddy->text()) + steps * m_step;
    v = qBound(m_min, v, m_max);
    m_buddy->setText(basPrintTv::SingleText(static_cast<float>(v)));
    emit changed();
}

// ---------------------------------------------------------------------------------------------------------------

fPrint *fPrint::Instance()
{
    return g_instance.data();
}

fPrint *fPrint::ShowWindow()
{
    if (!g_instance) {
        g_instance = new fPrint(Seams::parentWidget());
        g_instance->Form_Load();
    }
    g_instance->showMaximized();
    g_instance->raise();
    g_instance->activateWindow();
    g_instance->ResizePaper();
    return g_instance.data();
}

fPrint::fPrint(QWidget *parent) : QWidget(parent, Qt::Window)
{
    static const bool accessible = (QAccessible::installFactory(previewAccessible), true);
    Q_UNUSED(accessible);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("资料打印"));
    fx::InitFx();

    const int panelWidth = toPixelsX(PanelTwips);
    auto *group = new QGroupBox(QStringLiteral("标准设置"), this);
    group->setGeometry(4, 4, panelWidth - 8, 318);

    int y = 22;
    auto row = [&](const QString &caption, QLineEdit **box, const QString &text, bool readOnly) {
        auto *label = new QLabel(caption, group);
        label->setGeometry(6, y + 2, 72, 18);
        *box = new QLineEdit(text, group);
        (*box)->setGeometry(78, y, 34, 20);
        (*box)->setReadOnly(readOnly);
        y += 26;
    };
    row(QStringLiteral("上边距(mm):"), &txtTop, QStringLiteral("10"), true);
    UpDown3 = new UpDown(txtTop, 1, 100, 1, group);
    UpDown3->move(112, y - 26);
    row(QStringLiteral("左边距(mm):"), &txtLeft, QStringLiteral("10"), true);
    UpDown4 = new UpDown(txtLeft, 1, 100, 1, group);
    UpDown4->move(112, y - 26);
    row(QStringLiteral("比例:(%)"), &txtBi, QStringLiteral("100"), true);
    UpdBi = new UpDown(txtBi, 10, 300, 5, group);
    UpdBi->move(112, y - 26);

    auto *titleLabel = new QLabel(QStringLiteral("标题:"), group);
    titleLabel->setGeometry(6, y + 2, 40, 18);
    cboTitle = new QComboBox(group);
    cboTitle->addItems(
        { QStringLiteral("收费单"), QStringLiteral("派工单"), QStringLiteral("用户表"), QStringLiteral("移机") });
    cboTitle->setCurrentIndex(-1);
    cboTitle->setGeometry(46, y, 82, 22);
    y += 28;

    row(QStringLiteral("标题字号:"), &txtTitleSize, QStringLiteral("14"), false);
    UpDown2 = new UpDown(txtTitleSize, 10, 72, 1, group);
    UpDown2->move(112, y - 26);
    row(QStringLiteral("内容字号:"), &txtContenSize, QStringLiteral("10"), false);
    UpDown1 = new UpDown(txtContenSize, 9, 16, 1, group);
    UpDown1->move(112, y - 26);

    // The caption is longer than the panel is wide: it wraps in a label beside the box.
    const QString cekSizeText = QStringLiteral("启用打印设置自定义尺寸");
    cekSize = new QCheckBox(group);
    cekSize->setAccessibleName(cekSizeText);
    cekSize->setChecked(true);
    cekSize->setEnabled(false);
    cekSize->setGeometry(6, y, 20, 20);
    auto *cekSizeCaption = new QLabel(cekSizeText, group);
    cekSizeCaption->setWordWrap(true);
    cekSizeCaption->setEnabled(false);
    cekSizeCaption->setGeometry(26, y + 1, panelWidth - 40, 34);
    y += 38;
    const QString sizeCaptions[2] = { QStringLiteral("纸张宽(mm):"), QStringLiteral("纸张高(mm):") };
    const QString sizeTexts[2] = { QStringLiteral("240"), QStringLiteral("150") };
    for (int i = 0; i < 2; ++i) {
        lblSize[i] = new QLabel(sizeCaptions[i], group);
        txtSize[i] = new QLineEdit(sizeTexts[i], group);
        lblSize[i]->setGeometry(6, y + 2, 72, 18);
        txtSize[i]->setGeometry(78, y, 34, 20);
        lblSize[i]->setEnabled(false);
        txtSize[i]->setEnabled(false);
        lblSize[i]->hide();
        txtSize[i]->hide();
    }
    cekTaoDa = new QCheckBox(QStringLiteral("套打资料"), group);
    cekTaoDa->setGeometry(6, y, panelWidth - 20, 20);
    y += 26;
    group->setFixedHeight(y);

    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QString help;
    for (const char16_t *line : HelpLines)
        help += QString::fromUtf16(line) + QLatin1Char('\n');
    Text1->setPlainText(help);
    Text1->setGeometry(4, y + 10, panelWidth - 8, 150);

    cmdPrint = new QPushButton(QStringLiteral("打印 &P"), this);
    cmdPrint->setGeometry(4, y + 168, (panelWidth - 12) / 2, 26);
    cmdSetup = new QPushButton(QStringLiteral("设置 &S"), this);
    cmdSetup->setGeometry(8 + (panelWidth - 12) / 2, y + 168, (panelWidth - 12) / 2, 26);

    Picture1 = new BackdropWidget(this, this);
    picP = new PaperWidget(this, Picture1);
    LayoutBackdrop();

    connect(UpDown3, &UpDown::changed, this, [this] {
        basPrintTv::sngPrintTop = static_cast<float>(NumericValue(txtTop->text()));
        ResizePaper();
    });
    connect(UpDown4, &UpDown::changed, this, [this] {
        basPrintTv::sngPrintLeft = static_cast<float>(NumericValue(txtLeft->text()));
        ResizePaper();
    });
    connect(UpdBi, &UpDown::changed, this, [this] {
        basPrintTv::sngPrintBi = static_cast<float>(NumericValue(txtBi->text()) / 100);
        ResizePaper();
    });
    connect(txtTitleSize, &QLineEdit::textChanged, this,
        [this] { OnSizeBox(txtTitleSize, &basPrintTv::sngPrintTitleSize); });
    connect(txtContenSize, &QLineEdit::textChanged, this,
        [this] { OnSizeBox(txtContenSize, &basPrintTv::sngPrintContentSize); });
    connect(cekTaoDa, &QCheckBox::clicked, this, [this] {
        basPrintTv::bPrintTaoDa = cekTaoDa->isChecked();
        RepaintPaper();
    });
    connect(cboTitle, &QComboBox::activated, this, [this] { cboTitle_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
}

fPrint::~fPrint()
{
    // Closing with the main window destroys this one without a close event; the settings are stored all the same.
    if (!m_saved)
        SaveSet();
}

void fPrint::Form_Load()
{
    using namespace basPrintTv;
    m_loading = true;
    const float top = sngPrintTop, left = sngPrintLeft, bi = sngPrintBi;
    const float titleSize = sngPrintTitleSize, contentSize = sngPrintContentSize;
    const bool taoDa = bPrintTaoDa;
    txtTop->setText(SingleText(top));
    txtLeft->setText(SingleText(left));
    txtBi->setText(SingleText(bi * 100));
    cekTaoDa->setChecked(taoDa);
    txtTitleSize->setText(SingleText(titleSize));
    txtContenSize->setText(SingleText(contentSize));
    // The boxes' change handlers run as for the operator's own change (sizes outside 6..72 become 10).
    OnSizeBox(txtTitleSize, &sngPrintTitleSize);
    OnSizeBox(txtContenSize, &sngPrintContentSize);
    m_loading = false;
    ResizePaper();
}

void fPrint::LoadJob()
{
    Form_Load();
    m_saved = false;
}

double fPrint::NumericValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

void fPrint::OnSizeBox(QLineEdit *box, float *target)
{
    float v = static_cast<float>(NumericValue(box->text()));
    if (v < 6 || v > 72)
        v = 10;
    *target = v;
    if (!m_loading)
        RepaintPaper();
}

QSizeF fPrint::PageTwips() const
{
    if (m_pageTwipsOverride.isValid() && !m_pageTwipsOverride.isEmpty())
        return m_pageTwipsOverride;
    return PrintOutput::PageSizeTwips();
}

void fPrint::LayoutBackdrop()
{
    const int left = toPixelsX(PanelTwips);
    const int width = qMax(0, this->width() - left);
    const int height = qMax(0, this->height() - toPixelsY(200));
    Picture1->setGeometry(left, 0, width, height);
    CentrePaper();
}

void fPrint::CentrePaper()
{
    const int top = qMax(0, (Picture1->height() - picP->height()) / 2);
    const int left = qMax(0, (Picture1->width() - picP->width()) / 2);
    picP->move(left, top);
    Picture1->update();
}

void fPrint::ResizePaper()
{
    const QSizeF page = PageTwips();
    if (page.width() <= 0 || page.height() <= 0)
        return;
    double paperHeight = page.height() / 1.5;
    double paperWidth = page.width() / 1.5;
    m_previewScale = static_cast<float>(paperWidth / page.width() * basPrintTv::sngPrintBi);
    basPrintTv::sngPrintScale = m_previewScale;
    paperWidth -= 25 * TwipsPerMm;
    paperHeight -= 8 * TwipsPerMm;
    picP->resize(qMax(0, toPixelsX(paperWidth)), qMax(0, toPixelsY(paperHeight)));
    CentrePaper();
    RepaintPaper();
}

void fPrint::RepaintPaper()
{
    Picture1->update();
    picP->update();
}

void fPrint::PaintPaper(QPainter &painter)
{
    // The preview always draws on its own paper at its own scale, and leaves the state as it found it.
    basPrintTv::StateGuard guard;
    try {
        PainterSurface surface(painter);
        // Texts keep within the printed page, drawn at the preview's scale, so that the preview reads as the print.
        const double pageScale = basPrintTv::sngPrintBi > 0 ? m_previewScale / basPrintTv::sngPrintBi : 1;
        surface.setPaper(QRectF(QPointF(0, 0), PageTwips() * pageScale));
        basPrintTv::pPrintDevice = &surface;
        basPrintTv::sngPrintScale = m_previewScale;
        basPrintTv::PrintLayout(basPrintTv::iPrintMode);
    } catch (const std::exception &) {
        // A document that cannot be drawn shows what was drawn before the failure; printing reports the error.
    }
}

void fPrint::PaintBackdrop(QPainter &painter)
{
    const QRect paper = picP->geometry();
    const QRect twips(paper.left() * fx::UnitX(), paper.top() * fx::UnitY(), paper.width() * fx::UnitX(),
        paper.height() * fx::UnitY());
    fx::DrawFrame(painter, twips, 0, 1);
}

void fPrint::cmdPrint_Click()
{
    try {
        // Whatever happens, the preview keeps its own surface and scale afterwards.
        basPrintTv::PrintToOutput();
    } catch (const std::exception &e) {
        Seams::MsgBox(QString::fromStdString(e.what()), Seams::OkOnly, Seams::Critical);
    }
    RepaintPaper();
}

void fPrint::cmdSetup_Click()
{
    if (PrintOutput::PageSetup(this))
        ResizePaper();
}

void fPrint::cboTitle_Click()
{
    const QString key = cboTitle->currentText();
    if (key.isEmpty())
        return;
    QString editorDefault;
    if (key == QStringLiteral("收费单"))
        editorDefault = basPrintTv::YearText() + QStringLiteral(" 专 线 用 户 收 费 专 用 收 据");
    else if (key == QStringLiteral("派工单"))
        editorDefault = QStringLiteral("派 工 单");
    else if (key == QStringLiteral("移机"))
        editorDefault = QStringLiteral("移 机 登 记");
    else if (key == QStringLiteral("用户表"))
        editorDefault = QStringLiteral("用 户 表");
    const QString stored = GetSetting(QStringLiteral("Print"), key, editorDefault);
    const QString answer
        = Seams::InputBox(QStringLiteral("请输入") + key + QStringLiteral(" 标题："), QString(), stored);
    if (!answer.isEmpty())
        SaveSetting(QStringLiteral("Print"), key, answer);
    RepaintPaper();
}

void fPrint::SaveSet()
{
    basPrintTv::SavePrintSet(cekSize->isChecked());
    m_saved = true;
}

void fPrint::closeEvent(QCloseEvent *event)
{
    SaveSet();
    event->accept();
}

void fPrint::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutBackdrop();
}

void fPrint::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ResizePaper();
}
