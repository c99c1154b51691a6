#include "fPView.h"

#include "modPrintOut.h"

#include "core/Money.h"
#include "core/Paths.h"
#include "core/ReadRun.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListLook.h"
#include "desktop/ListMenus.h"
#include "desktop/WaitCursor.h"
#include "desktop/modGlobeForms.h"
#include "engine/Recordset.h"
#include "report/ReportComponents.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <cmath>

namespace {

QPointer<fPView> s_instance;

// Statements of the page fill, sorting, resizing and activation go on after a failing one.
using modGlobe::SkipOnError;

const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    return re;
}

// A value as text the way the list shows it before any translation.
QString plainText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

QString cellText(const QString &field, int type, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (field == QStringLiteral("计费状态"))
        return v.toBool() ? QStringLiteral("计费中") : QStringLiteral("已报停");
    if (type == engine::dbBoolean)
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return plainText(v);
}

// A cell read for the subtotal: exact decimals, as every sum of the program is kept.
Money cellAmount(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    Money m = Money::fromString(t.startsWith(QLatin1Char('+')) ? t.mid(1) : t, &ok);
    if (!ok)
        m = Money::fromDouble(ListText::LeadingNumber(t)); // raises MoneyOverflow beyond the range
    return m;
}

constexpr int kTwip = 15; // twips per pixel at the standard 96 dpi

} // namespace

namespace ListText {

int RoundHalfEven(double value)
{
    const double r = std::nearbyint(value); // the default rounding mode rounds a half to the even neighbour
    if (r > 2147483647.0)
        return 2147483647;
    if (r < -2147483647.0)
        return -2147483647;
    return int(r);
}

double LeadingNumber(const QString &text)
{
    const QRegularExpressionMatch m = numberPattern().match(text);
    if (!m.hasMatch())
        return 0.0;
    return m.captured(0).trimmed().toDouble();
}

bool IsNumeric(const QString &text)
{
    const QRegularExpressionMatch m = numberPattern().match(text);
    return m.hasMatch() && text.mid(m.capturedLength()).trimmed().isEmpty();
}

} // namespace ListText

fPView *fPView::instance()
{
    return s_instance.data();
}

fPView *fPView::Load()
{
    if (!s_instance)
        s_instance = new fPView;
    return s_instance.data();
}

fPView::fPView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fPView"));
    setWindowTitle(QStringLiteral("列表查看"));
    buildUi();
}

fPView::~fPView()
{
    if (pCurList == Lvw)
        pCurList = nullptr;
}

void fPView::buildUi()
{
    m_body = modGlobe::ScrollingBody(this);
    QWidget *const body = m_body;
    LblBackColor = new QLabel(body);
    LblBackColor->setObjectName(QStringLiteral("LblBackColor"));
    LblBackColor->setFrameShape(QFrame::Box);
    LblBackColor->setAutoFillBackground(true);

    QFont titleFont = font();
    titleFont.setPointSizeF(18);
    titleFont.setBold(true);
    QFont countFont = font();
    countFont.setPointSizeF(10.5);
    // Each text is drawn twice: a white copy over a dark blue one shifted down and right, as a shadow.
    for (int i : { 1, 0 }) {
        const QString colour = i == 0 ? QStringLiteral("white") : QStringLiteral("#000080");
        LblTitle[i] = new QLabel(QStringLiteral("列表一览"), body);
        LblTitle[i]->setObjectName(QStringLiteral("LblTitle%1").arg(i));
        LblTitle[i]->setFont(titleFont);
        LblTitle[i]->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
        lblNUM[i] = new QLabel(QStringLiteral("数量："), body);
        lblNUM[i]->setObjectName(QStringLiteral("lblNUM%1").arg(i));
        lblNUM[i]->setFont(countFont);
        lblNUM[i]->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    }
    Label1 = new QLabel(QStringLiteral("提示:您可以单击右键进行功能选择"), body);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("background: transparent;"));

    Lvw = new QTreeWidget(body);
    Lvw->setObjectName(QStringLiteral("Lvw"));
    Lvw->setRootIsDecorated(false);
    Lvw->setUniformRowHeights(true);
    Lvw->setAllColumnsShowFocus(true);
    Lvw->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lvw->setColumnCount(0);
    Lvw->setHeaderLabels({});
    Lvw->header()->setSectionsClickable(true);
    Lvw->header()->setStretchLastSection(false);
    Lvw->viewport()->installEventFilter(this);
    connect(Lvw->header(), &QHeaderView::sectionClicked, this, &fPView::Lvw_ColumnClick);
    connect(Lvw, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) { Lvw_DblClick(); });

    auto button = [body](QPushButton *&b, const char *name, const QString &text, const QString &tip = QString()) {
        b = new QPushButton(text, body);
        b->setObjectName(QLatin1String(name));
        if (!tip.isEmpty())
            b->setToolTip(tip);
    };
    button(cmdPrV, "cmdPrV", QStringLiteral("预览 &V"));
    button(cmdPrint, "cmdPrint", QStringLiteral("打印 &P"));
    button(cmdSet, "cmdSet", QStringLiteral("所选 &S"), QStringLiteral("预览所选项"));
    button(CmdToOut, "CmdToOut", QStringLiteral("导出 &O"), QStringLiteral("导出到文件"));
    button(cmdNext, "cmdNext", QStringLiteral("下一页 &N"));
    button(cmdPre, "cmdPre", QStringLiteral("上一页 &O"));
    button(cmdAll, "cmdAll", QStringLiteral("全部 &A"));
    button(cmdListCount, "cmdListCount", QStringLiteral("行数 &R"));
    button(cmdListCol, "cmdListCol", QStringLiteral("列表项 &L"));
    cmdNext->setEnabled(false);
    cmdPre->setEnabled(false);

    connect(cmdPrV, &QPushButton::clicked, this, &fPView::cmdPrV_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &fPView::cmdPrint_Click);
    connect(cmdSet, &QPushButton::clicked, this, &fPView::cmdSet_Click);
    connect(CmdToOut, &QPushButton::clicked, this, &fPView::CmdToOut_Click);
    connect(cmdNext, &QPushButton::clicked, this, &fPView::cmdNext_Click);
    connect(cmdPre, &QPushButton::clicked, this, &fPView::cmdPre_Click);
    connect(cmdAll, &QPushButton::clicked, this, &fPView::cmdAll_Click);
    connect(cmdListCount, &QPushButton::clicked, this, &fPView::cmdListCount_Click);
    connect(cmdListCol, &QPushButton::clicked, this, &fPView::cmdListCol_Click);

    resize(800, 560);
    layoutControls();
    m_body->installEventFilter(this);
}

void fPView::layoutControls()
{
    const int w = m_body->width();
    const int h = m_body->height();
    LblBackColor->setGeometry(0, 0, w, h);
    LblTitle[0]->setGeometry(12, 6, qMax(0, w - 260), 34);
    LblTitle[1]->setGeometry(14, 8, qMax(0, w - 260), 34);
    Label1->setGeometry(qMax(0, w - 240), 8, 232, 20);
    lblNUM[0]->setGeometry(12, 42, qMax(0, w - 24), 20);
    lblNUM[1]->setGeometry(13, 43, qMax(0, w - 24), 20);

    const int buttonHeight = 26;
    const int top = 68;
    const int listHeight = qMax(0, h - top - buttonHeight - 200 / kTwip);
    Lvw->setGeometry(0, top, w, listHeight);
    const int buttonTop = top + listHeight + 100 / kTwip;
    int x = 8;
    for (QPushButton *b : { cmdPrV, cmdPrint, cmdSet, CmdToOut, cmdNext, cmdPre, cmdAll, cmdListCount, cmdListCol }) {
        const int bw = qMax(72, b->sizeHint().width());
        b->setGeometry(x, buttonTop, bw, buttonHeight);
        x += bw + 6;
    }
    // Below the whole button row and a few rows of the list the body scrolls instead of cutting them off.
    constexpr int kFewRows = 120;
    m_body->setMinimumSize(x + 2, top + kFewRows + buttonHeight + 200 / kTwip);
}

void fPView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Commands::onSubWindowActivated(this, [this] { Form_Activate(); });
}

void fPView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        Form_Activate();
}

void fPView::Form_Activate()
{
    SkipOnError([&] { modGlobe::SetCurrentList(Lvw, sTitle); });
}

bool fPView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        SkipOnError([&] { layoutControls(); });
    if (watched == Lvw->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            Form_Activate();
            SkipOnError([&] { modGlobe::ShowListMenu(me->globalPosition().toPoint()); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fPView::showAndFocus()
{
    if (!isVisible() || !parentWidget())
        Commands::showChild(this, true);
    SkipOnError([&] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        }
        activateWindow();
        Lvw->setFocus();
    });
    Form_Activate();
}

void fPView::setStitle(const QString &NewTitle)
{
    LblTitle[0]->setText(NewTitle);
    LblTitle[1]->setText(NewTitle);
    sTitle = NewTitle;
}

void fPView::setCountLine(const QString &text)
{
    lblNUM[0]->setText(text);
    lblNUM[1]->setText(text);
}

void fPView::doFill(bool bR, const RecordsetPtr &R)
{
    Q_UNUSED(bR);
    rFill = R;
    if (!rFill)
        throw engine::EngineError(engine::ErrGeneral, QStringLiteral("对象变量未设置。"));
    if (!(rFill->bof() && rFill->eof())) {
        rFill->moveLast();
        rFill->moveFirst();
        setCountLine(sTitle + QStringLiteral("  总数: ") + QString::number(rFill->recordCount()));
        showAndFocus();
        ResetHideField(rFill->fieldCount());
        doListFill();
        showAndFocus();
    } else {
        Lvw->clear();
        setCountLine(sTitle + QStringLiteral("  总数: 0 "));
    }
}

void fPView::doListFill()
{
    WaitCursor wait;
    BuildHeaders();
    if (rFill && !(rFill->bof() && rFill->eof()))
        rFill->moveFirst();
    cmdNext_Click();
    wait.restore();
    modGlobe::SetTag(Lvw, sTitle);
}

void fPView::BuildHeaders()
{
    QStringList headers;
    QList<int> types;
    const int count = rFill ? rFill->fieldCount() : 0;
    for (int i = 0; i < count; ++i)
        if (!IsFieldHidden(i)) {
            headers << rFill->fieldName(i);
            types << rFill->fieldType(i);
        }
    Lvw->clear();
    Lvw->setColumnCount(int(headers.size()));
    Lvw->setHeaderLabels(headers);
    for (int c = 0; c < types.size(); ++c)
        Lvw->headerItem()->setData(c, engine::FieldTypeRole, types[c]);
    for (int c = 0; c < headers.size(); ++c)
        Lvw->setColumnWidth(c, qMax(80, Lvw->fontMetrics().horizontalAdvance(headers[c]) + 24));
}

void fPView::FillPage()
{
    QProgressBar *bar = pProgressBar;
    SkipOnError([&] { SetStatusText(QStringLiteral("正在加载数据...")); });
    sngPageRows = 0;
    SkipOnError([&] {
        if (bar)
            bar->setVisible(true);
    });
    WaitCursor wait;
    SkipOnError([&] {
        if (bar)
            sngStep = float(bar->maximum()) / sngPageSize;
    });
    SkipOnError([&] { Lvw->clear(); });

    // What the fields are does not change within a page: read it once.
    struct Shown
    {
        int index;
        QString name;
        int type;
    };
    QList<Shown> shown;
    // The rows read from the file: a page that could not be read whole says why, not an empty or short page alone.
    modGlobe::ReadRun reads;
    // A row another workstation deleted since the list opened is no longer listed, as the list window promises.
    reads.skipQuietly(engine::ErrRecordDeleted);
    reads.step([&] {
        const int count = rFill ? rFill->fieldCount() : 0;
        for (int i = 0; i < count; ++i)
            if (!IsFieldHidden(i))
                shown.append({ i, rFill->fieldName(i), rFill->fieldType(i) });
    });

    QList<QTreeWidgetItem *> items;
    bool atEnd = false;
    const int rows = ListText::RoundHalfEven(double(sngPageSize));
    for (int i = 1; i <= rows; ++i) {
        QTreeWidgetItem *item = nullptr;
        reads.step([&] {
            if (shown.isEmpty())
                return;
            const QString text = plainText(rFill->value(shown.first().index));
            item = new QTreeWidgetItem;
            item->setText(0, text);
            items.append(item);
        });
        for (int col = 1; item && col < shown.size(); ++col) {
            const Shown &f = shown[col];
            reads.step([&] { item->setText(col, cellText(f.name, f.type, rFill->value(f.index))); });
        }
        SkipOnError([&] {
            if (bar)
                bar->setValue(qBound(bar->minimum(), int(sngStep * float(i)), bar->maximum()));
        });
        reads.step([&] { rFill->moveNext(); });
        sngPageRows += 1;
        bool eof = true;
        reads.step([&] { eof = rFill->eof(); });
        if (eof) {
            reads.step([&] { rFill->movePrevious(); });
            sngPageRows -= 1;
            atEnd = true;
            break;
        }
    }
    SkipOnError([&] {
        Lvw->addTopLevelItems(items);
        m_sort.reapply(Lvw);
        ListLook::fitColumns(Lvw);
    });
    SkipOnError([&] { cmdNext->setEnabled(!atEnd); });
    wait.restore();
    SkipOnError([&] { SetStatusText(QStringLiteral("就绪")); });
    SkipOnError([&] {
        if (bar)
            bar->setVisible(false);
    });
    reads.report();
}

void fPView::cmdNext_Click()
{
    FillPage();
    SkipOnError([&] {
        if (rFill && rFill->absolutePosition() > sngPageSize)
            cmdPre->setEnabled(true);
    });
}

void fPView::cmdPre_Click()
{
    SkipOnError([&] {
        if (!rFill)
            return;
        const double p = double(rFill->absolutePosition()) - double(sngPageRows) - double(sngPageSize);
        if (p >= 0) {
            rFill->setAbsolutePosition(ListText::RoundHalfEven(p));
            FillPage();
        } else {
            cmdPre->setEnabled(false);
        }
    });
}

void fPView::cmdAll_Click()
{
    SkipOnError([&] {
        if (!rFill)
            return;
        const int count = rFill->recordCount();
        if (count > 20000) {
            Seams::MsgBox(QStringLiteral("列表内容太多"), Seams::OkOnly, Seams::Exclamation);
            return;
        }
        if (!(rFill->bof() && rFill->eof()) && count > 0) {
            sngPageSize = float(count);
            rFill->moveFirst();
            cmdNext_Click();
        } else {
            // An empty listing keeps the page size, so that the next listing still shows its rows.
            cmdAll->setEnabled(false);
        }
    });
}

void fPView::cmdListCount_Click()
{
    try {
        bool ok = false;
        const QString answer
            = Seams::InputBox(QStringLiteral("请输入列表数目:"), QString(), QString::number(double(sngPageSize)), &ok);
        const double n = ok ? ListText::LeadingNumber(answer) : 0.0;
        if (n > 20000) {
            Seams::MsgBox(QStringLiteral("数值太大"), Seams::OkOnly, Seams::Exclamation);
        } else if (n > 1) {
            sngPageSize = float(n);
            if (rFill)
                rFill->setAbsolutePosition(0);
            doListFill();
        }
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fPView::cmdListCol_Click()
{
    sListMode = QStringLiteral("fPView");
    ListWindow::OpenColumnChooser();
}

void fPView::Lvw_ColumnClick(int column)
{
    SkipOnError([&] {
        m_sort.click(column);
        Lvw->header()->setSortIndicatorShown(true);
        Lvw->header()->setSortIndicator(column, m_sort.order);
        m_sort.reapply(Lvw);
    });
}

void fPView::Lvw_DblClick()
{
    QTreeWidgetItem *item = Lvw->currentItem();
    if (!item || !item->isSelected())
        return;
    QString text;
    const int subItems = Lvw->columnCount() - 1;
    for (int n = 1; n <= subItems; ++n)
        text += QStringLiteral("\n") + Lvw->headerItem()->text(n) + QStringLiteral(" :  ") + item->text(n);
    Seams::MsgBox(text, Seams::OkOnly, Seams::Information, item->text(0));
}

void fPView::TongJi()
{
    int N = 0;
    SkipOnError([&] { N = Lvw->columnCount(); });
    QVector<Money> S(qMax(0, N - 1) + 1);
    // A column whose sum no amount can hold is left without one rather than shown wrapped.
    QVector<bool> overflow(S.size(), false);
    for (int r = 0; r < Lvw->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = Lvw->topLevelItem(r);
        for (int j = 1; j <= N - 1; ++j) {
            const QString t = row->text(j);
            if (overflow[j] || !ListText::IsNumeric(t))
                continue;
            try {
                S[j] += cellAmount(t);
            } catch (const MoneyOverflow &) {
                overflow[j] = true;
            }
        }
    }
    auto *total = new QTreeWidgetItem;
    total->setText(0, QStringLiteral("小计:"));
    const QTreeWidgetItem *first = Lvw->topLevelItemCount() > 0 ? Lvw->topLevelItem(0) : nullptr;
    for (int j = 1; j <= N - 1; ++j) {
        if (j < 2 || !first)
            continue;
        const QString head = Lvw->headerItem()->text(j);
        const QString firstText = first->text(j);
        if (firstText.isEmpty() || !ListText::IsNumeric(firstText))
            continue;
        if (head == QStringLiteral("电话") || head == QStringLiteral("身份证") || overflow[j])
            continue;
        total->setText(j, S[j].toPlainString());
    }
    Lvw->addTopLevelItem(total);
    // A sum is wider than the values it adds up; its column widens so it shows whole.
    SkipOnError([&] { ListLook::fitColumns(Lvw); });
}

void fPView::cmdPrV_Click()
{
    modPrintOut::PrintList(true, Lvw, sTitle);
}

void fPView::cmdPrint_Click()
{
    modPrintOut::PrintList(false, Lvw, sTitle);
}

void fPView::DoSelPrint(bool bShow)
{
    QVariantList headers;
    const int N = Lvw->columnCount();
    for (int c = 0; c < N; ++c)
        headers << Lvw->headerItem()->text(c);
    QVariantList cells;
    for (int r = 0; r < Lvw->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = Lvw->topLevelItem(r);
        if (!row->isSelected())
            continue;
        for (int c = 0; c < N; ++c)
            cells << row->text(c);
    }
    modPrintOut::PrintCollections(bShow, headers, cells, sTitle, 1);
}

void fPView::cmdSet_Click()
{
    DoSelPrint(true);
}

void fPView::CmdToOut_Click()
{
    std::unique_ptr<report::AbstractListExporter> exporter;
    SkipOnError([&] { exporter = report::createListExporter(); });
    if (!exporter)
        return;
    SkipOnError([&] { exporter->SetListView(Lvw); });
    SkipOnError([&] { exporter->SetErrorText(QStringLiteral("如有问题，请与程序开发商联系!")); });
    int result = 0;
    SkipOnError([&] {
        if (exporter->Export(report::kExportCode, exportFolder(), sTitle, result)
            == report::AbstractListExporter::Exported)
            rememberExportFolder(exporter->LastPath());
    });
}
