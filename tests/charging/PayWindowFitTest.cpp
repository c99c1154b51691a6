#include "DesktopTestSupport.h"
#include "PayFixture.h"
#include "charging/fPay.h"
#include "charging/fPayFind.h"
#include "desktop/Commands.h"
#include "desktop/LongValues.h"
#include "desktop/modGlobeForms.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// A 1280 x 1024 screen: the main window's area under its menu, tool and status bars.
const QSize kScreen(1280, 1024);
const QSize kArea(1280, 934);

// The payment window with a subscriber and a fee type whose values fill their fields (名称 100 characters, 地址 255,
// 电话, IP地址 and 用户类型 50, a fee type's name 50).
class PayWindowFitTest : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        modGlobe::SetScreenSizeForTests(kScreen);
        longName = QString(100, QChar(u'名'));
        longAddress = QString(255, QChar(u'址'));
        longFee = QString(50, QChar(u'费'));
        dbData->execute(
            QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 地址, 单位, 月租, 当前余额, 滞纳金, 终止日期, "
                           "计费状态, 开通日期, 用户类型, 电话, IP地址, 优惠金额) "
                           "VALUES (?, ?, ?, ?, 100, 0, 0, ?, 1, ?, ?, ?, ?, 0)"),
            { QStringLiteral("L001"), longName, longAddress, QString(100, QChar(u'单')), QDate(2026, 12, 31),
                QDate(2026, 1, 1), QString(50, QChar(u'类')), QString(50, QChar(u'9')), QString(50, QChar(u'1')) });
        dbData->execute(
            QStringLiteral("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES (?, 10, ' ', ' ')"),
            { longFee });
        addSubscriber(QStringLiteral("S001"), QStringLiteral("李四"), QStringLiteral("东街1号"));
        testsupport::useMdiArea(area, kArea);
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        w = fPay::Open();
        ASSERT_TRUE(Commands::frameOf(w));
        ASSERT_TRUE(Commands::frameOf(w)->isMaximized());
    }
    void TearDown() override
    {
        modGlobe::SetScreenSizeForTests(QSize());
        if (QMdiSubWindow *frame = Commands::frameOf(w))
            delete frame;
        Commands::setMdiArea(nullptr);
        PayFixture::TearDown();
    }

    // Every box the cashier types into, picks from or presses, and every box that shows a value.
    QList<QWidget *> boxes() const
    {
        QList<QWidget *> all;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (!c->isVisible())
                continue;
            const bool part
                = qobject_cast<QComboBox *>(c->parentWidget()) || qobject_cast<QAbstractSpinBox *>(c->parentWidget());
            if (!part
                && (qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c)
                    || qobject_cast<QPushButton *>(c) || qobject_cast<QListWidget *>(c)
                    || (qobject_cast<QLabel *>(c) && qobject_cast<QLabel *>(c)->frameShape() != QFrame::NoFrame)))
                all << c;
        }
        return all;
    }
    QMap<QString, QRect> places() const
    {
        QMap<QString, QRect> at;
        for (QWidget *c : boxes())
            at.insert(c->objectName(), QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
        return at;
    }
    QScrollArea *scroll() const { return w->findChild<QScrollArea *>(QStringLiteral("scrollBody")); }
    // The box with the focus shows whole in the part of the window on the screen.
    bool focusShows() const
    {
        QWidget *f = QApplication::focusWidget();
        if (!f || !w->isAncestorOf(f))
            return false;
        for (QWidget *p = f->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
                f = p;
        QWidget *viewport = scroll()->viewport();
        if (!viewport->isAncestorOf(f)) {
            ADD_FAILURE() << "the focus is on " << f->metaObject()->className() << " " << f->objectName().toStdString();
            return false;
        }
        const QRect shown(f->mapTo(viewport, QPoint(0, 0)), f->size());
        return viewport->rect().contains(shown);
    }
    void enter()
    {
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f ? f : w->txtBanHao, Qt::Key_Return);
    }
    void lookup(const QString &number)
    {
        w->txtBanHao->setFocus();
        w->txtBanHao->selectAll();
        QTest::keyClicks(w->txtBanHao, number);
        QTest::keyClick(w->txtBanHao, Qt::Key_Return);
    }

    QMdiArea area;
    fPay *w = nullptr;
    QString longName, longAddress, longFee;
};

TEST_F(PayWindowFitTest, FieldLengthValuesKeepEveryBoxInItsPlaceOnTheScreen)
{
    lookup(QStringLiteral("S001"));
    ASSERT_EQ(w->lblName->text(), "李四");
    const QMap<QString, QRect> shortValues = places();
    ASSERT_GE(shortValues.size(), 30);
    lookup(QStringLiteral("L001")); // the first key typed over the shown subscriber clears it
    ASSERT_EQ(w->lblName->text(), longName);
    ASSERT_EQ(w->lblAddress->text(), longAddress);

    // Nothing moved, nothing grew, and the window needs no scrolling across: every box lies on the screen.
    EXPECT_EQ(places(), shortValues);
    EXPECT_LE(scroll()->widget()->width(), scroll()->viewport()->width());
    for (QWidget *c : boxes()) {
        const QRect onArea(c->mapTo(&area, QPoint(0, 0)), c->size());
        EXPECT_LE(onArea.right(), kScreen.width() - 1) << c->objectName().toStdString();
    }

    // A shortened value is whole in its tool tip, as the pointer resting on it shows it.
    auto *name = dynamic_cast<LongValues::ValueLabel *>(w->lblName);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isElided());
    EXPECT_TRUE(name->shownText().endsWith(QChar(u'…')));
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), name->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(name, &hover);
    EXPECT_EQ(QToolTip::text(), longName);
    QToolTip::hideText();
    auto *state = dynamic_cast<LongValues::ValueLabel *>(w->lblZT);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->isElided());
    EXPECT_EQ(state->toolTipText(), QString());

    // The fee type as long as its field: picked from a list as wide as the name, the box keeps its size and says the
    // whole name in its tool tip.
    const QRect feeBox = shortValues.value(QStringLiteral("cboLei"));
    w->cboLei->setFocus();
    QTest::keyClick(w->cboLei, Qt::Key_End);
    ASSERT_EQ(w->cboLei->currentText(), longFee);
    EXPECT_EQ(QRect(w->cboLei->mapTo(w, QPoint(0, 0)), w->cboLei->size()), feeBox);
    EXPECT_EQ(w->cboLei->toolTip(), longFee);
    const int screenWidth = w->screen()->availableGeometry().width();
    EXPECT_GE(w->cboLei->view()->minimumWidth(),
        qMin(screenWidth, w->cboLei->view()->fontMetrics().horizontalAdvance(longFee)));
    EXPECT_EQ(places(), shortValues);
}

TEST_F(PayWindowFitTest, EachEnterOfTheWalkShowsTheBoxItFocusesAlsoInASmallWindow)
{
    struct Case
    {
        const char *what;
        QSize frame; // empty: maximised on the screen
    };
    const Case cases[] = { { "maximised", QSize() }, { "tiled beside three others", QSize(640, 467) },
        { "a small window", QSize(420, 300) } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A window opened afresh: its walk visits every box once.
        delete Commands::frameOf(w);
        w = fPay::Open();
        if (!c.frame.isEmpty())
            testsupport::showFrameNormalAt(w, c.frame);
        QApplication::processEvents();
        lookup(QStringLiteral("L001"));
        ASSERT_TRUE(w->bLoaded());
        EXPECT_TRUE(focusShows());
        // Fee kind, months, the handed-over amount; the next Enter saves and goes back to the number box.
        QStringList stops;
        for (int i = 0; i < 4; ++i) {
            if (i == 3)
                seams->answers = { Seams::Yes, Seams::No }; // the amount confirmed, no receipt
            enter();
            QApplication::processEvents();
            QWidget *f = QApplication::focusWidget();
            ASSERT_TRUE(f);
            stops << (qobject_cast<QComboBox *>(f->parentWidget()) ? f->parentWidget() : f)->objectName();
            EXPECT_TRUE(focusShows()) << stops.last().toStdString();
        }
        EXPECT_EQ(stops, QStringList({ "cboLei", "txtMonth", "txtJiaoLai", "txtBanHao" }));
        EXPECT_EQ(chargeRows(QStringLiteral("编号 = 'L001'")), 1) << seams->prompts().join('|').toStdString();
        dbData->execute(QStringLiteral("DELETE FROM 收费资料"));
        // Tab from the number box through the window shows each box it reaches.
        w->txtBanHao->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_TRUE(focusShows()) << QApplication::focusWidget()->objectName().toStdString();
        }
    }
}

// A window smaller than its layout (not maximised, tiled) scrolls: every value box keeps the width it was laid out
// with, so ordinary values (a date, a mobile number, a short name) show whole and need no hovering.
TEST_F(PayWindowFitTest, OrdinaryValuesShowWholeInAWindowSmallerThanItsLayout)
{
    dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 地址, 单位, 月租, 当前余额, 滞纳金, 终止日期, "
                                   "计费状态, 开通日期, 用户类型, 电话, IP地址, 优惠金额) VALUES ('0002', '长河宽带', "
                                   "'东街18号', '', 100, 250.5, 0, '2026-12-31', 1, '2026-01-01', '家庭', "
                                   "'13901234567', '192.168.100.200', 12.5)"));
    const QSize sizes[] = { QSize(853, 600), QSize(640, 467), QSize(420, 300) };
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        delete Commands::frameOf(w);
        w = fPay::Open();
        testsupport::showFrameNormalAt(w, size);
        QApplication::processEvents();
        lookup(QStringLiteral("0002"));
        ASSERT_EQ(w->lblDate->text(), "2026-01-01");
        QApplication::processEvents();
        EXPECT_GT(scroll()->widget()->width(), scroll()->viewport()->width()) << "the window scrolls across";
        int labels = 0;
        for (QLabel *box : w->findChildren<QLabel *>()) {
            auto *label = dynamic_cast<LongValues::ValueLabel *>(box); // no QObject of its own
            if (!label || !label->isVisible() || label->text().isEmpty())
                continue;
            ++labels;
            EXPECT_FALSE(label->isElided())
                << label->objectName().toStdString() << " shows " << label->shownText().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
        }
        EXPECT_GE(labels, 10);
        // The fee-type box, laid out for its characters as well, is not squeezed either.
        EXPECT_GE(w->cboLei->width(), w->cboLei->sizeHint().width());
    }
}

// The chooser cuts a name or an address as long as its field by its column: resting the pointer on the cell shows it
// whole; on a name shown whole the tool tip is still the number the chooser keeps there.
TEST_F(PayWindowFitTest, TheChooserShowsACutNameOrAddressWholeOnHover)
{
    fPayFind *chooser = fPayFind::instance();
    chooser->Lst->clear();
    chooser->AddEntry(longName, QStringLiteral("L001"), longAddress);
    chooser->AddEntry(QStringLiteral("李四"), QStringLiteral("S001"), QStringLiteral("东街1号"));
    chooser->show();
    QApplication::processEvents();
    const auto hover = [&](int row, int column) {
        QToolTip::hideText();
        QTreeWidgetItem *item = chooser->Lst->topLevelItem(row);
        const QRect cell = chooser->Lst->visualItemRect(item);
        const int x = chooser->Lst->header()->sectionViewportPosition(column) + 4;
        const QPoint at(x, cell.center().y());
        QHelpEvent help(QEvent::ToolTip, at, chooser->Lst->viewport()->mapToGlobal(at));
        QApplication::sendEvent(chooser->Lst->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(0, 0), longName);
    EXPECT_EQ(hover(0, 2), longAddress);
    EXPECT_EQ(hover(1, 0), QStringLiteral("S001"));
    EXPECT_EQ(chooser->Lst->topLevelItem(0)->toolTip(0), QStringLiteral("L001"));
    QToolTip::hideText();
    chooser->hide();
}

} // namespace
