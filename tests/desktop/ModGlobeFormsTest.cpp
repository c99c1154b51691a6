/*
 * Checks the form helpers against real Qt widgets: key filtering, the walk from input to input on
 * Enter, scaling a form laid out for 800 x 600, and filling combos, lists and tree views from
 * recordsets. The first three groups need nothing but widgets. The fill tests open a newly made
 * data file, reach it through the global dbData, and close it at their end. Expected sizes are
 * literals, worked out as the old value times screen size over 800 x 600 and rounded to whole
 * pixels.
 */
#include "desktop/modGlobeForms.h"

#include "TestSupport.h"
#include "core/Globals.h"
#include "engine/EngineError.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The filter answers in two ways, and each case checks both: the returned character, and what the
// key argument holds afterwards. A refused key returns a null QChar but stays unchanged in the
// argument; U+3002 is the case where the argument itself is rewritten, to ".".
TEST(FilterKeyTest, NumericInputs)
{
    // Differs from months by the minus sign, so the two '-' cases show that the allowed string
    // decides.
    const QString money = QStringLiteral("0123456789.。-");
    const QString months = QStringLiteral("0.。123456789");
    const struct
    {
        QChar key;
        QString allowed;
        // Backspace passes by this flag, not by the allowed string: with the same months string,
        // QChar(8) is kept on true and refused on false.
        bool backspace;
        QChar kept;
        QChar after;
    } cases[] = {
        { QChar(0x3002), months, true, QLatin1Char('.'), QLatin1Char('.') }, // full-width stop becomes "."
        { QLatin1Char('a'), months, true, QChar(), QLatin1Char('a') }, { QChar(8), months, true, QChar(8), QChar(8) },
        { QChar(8), months, false, QChar(), QChar(8) },
        { QLatin1Char('-'), money, true, QLatin1Char('-'), QLatin1Char('-') },
        { QLatin1Char('-'), months, true, QChar(), QLatin1Char('-') },
        { QLatin1Char('7'), months, true, QLatin1Char('7'), QLatin1Char('7') },
        { QLatin1Char('x'), QStringLiteral("X"), true, QLatin1Char('x'), QLatin1Char('x') }, // compared in upper case
    };
    for (const auto &c : cases) {
        // A copy, because FilterKey may rewrite its argument and the failure messages still need
        // the original key.
        QChar key = c.key;
        EXPECT_EQ(modGlobe::FilterKey(key, c.allowed, c.backspace), c.kept) << int(c.key.unicode());
        EXPECT_EQ(key, c.after) << int(c.key.unicode());
    }
}

TEST(FilterKeyTest, InstalledFilterOnALineEdit)
{
    QLineEdit edit;
    modGlobe::InstallKeyFilter(&edit, QStringLiteral("0.。123456789"));
    for (const QString &typed :
        { QStringLiteral("1"), QStringLiteral("。"), QStringLiteral("x"), QStringLiteral("5") }) {
        // The key code is 0, so the text alone tells the filter and the edit which character was
        // typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(&edit, &press);
    }
    // "1" passes, the full-width stop arrives as ".", "x" is dropped and "5" passes.
    EXPECT_EQ(edit.text(), "1.5");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(&edit, &back);
    EXPECT_EQ(edit.text(), "1.");
}

TEST(EnterWalkTest, ThreeUnvisitedInputsStopOnceEachThenTheFormSaves)
{
    QWidget form;
    QLineEdit a(&form), b(&form), c(&form);
    const QList<QWidget *> inputs { &a, &b, &c };
    // Stands for one press of Enter: it stops at the first input that takes the focus, so each
    // call marks one input. The second call skips a, already marked, and stops at b; the fourth
    // finds all three marked and returns null.
    const auto walk = [&] {
        for (QWidget *w : inputs)
            if (modGlobe::FocusIfUnvisited(w))
                return w;
        // The cast keeps both returns of the lambda at QWidget *; a bare nullptr would break the
        // deduction of its return type.
        return static_cast<QWidget *>(nullptr);
    };
    EXPECT_EQ(walk(), &a);
    EXPECT_EQ(walk(), &b);
    EXPECT_EQ(walk(), &c);
    EXPECT_EQ(walk(), nullptr) << "the fourth Enter saves";
    EXPECT_EQ(modGlobe::Tag(&b), "T");
    modGlobe::ClearVisitMarks(inputs);
    EXPECT_EQ(walk(), &a) << "a new record walks again";
}

// The two helpers differ in what makes them stop. FocusIfUnvisited goes by a mark and replaces the
// text with the default; FocusIfEmpty goes by the text and leaves the tag empty, so it passes only
// once something is in the field.
TEST(EnterWalkTest, DefaultsAreFilledAndSelected)
{
    QLineEdit a;
    a.setText(QStringLiteral("old"));
    EXPECT_TRUE(modGlobe::FocusIfUnvisited(&a, QStringLiteral("1")));
    EXPECT_EQ(a.text(), "1");
    EXPECT_EQ(a.selectedText(), "1");

    QLineEdit required;
    EXPECT_TRUE(modGlobe::FocusIfEmpty(&required, QStringLiteral("默认"))) << "stops once, filling the default";
    EXPECT_EQ(required.text(), "默认");
    EXPECT_FALSE(modGlobe::FocusIfEmpty(&required, QStringLiteral("默认"))) << "and passes on the next Enter";
    EXPECT_TRUE(modGlobe::Tag(&required).isEmpty());
    QLineEdit empty;
    EXPECT_TRUE(modGlobe::FocusIfEmpty(&empty));
    EXPECT_TRUE(modGlobe::FocusIfEmpty(&empty)) << "an empty required input keeps stopping the walk";
}

// The factors are relative to 800 x 600: 768 / 600 = 1.28 and 1024 / 800 = 1.28.
TEST(ScaleFormTest, FactorsAndAControlOnA1024x768Screen)
{
    const auto same = modGlobe::ScaleFactorsFor(QSize(800, 600));
    EXPECT_TRUE(same.identity);
    const auto tall = modGlobe::ScaleFactorsFor(QSize(800, 768));
    EXPECT_FALSE(tall.identity);
    EXPECT_NEAR(tall.rx, 1.0, 1e-6);
    EXPECT_NEAR(tall.ry, 1.28, 1e-6);

    // 600/800/300/1000 twips at 15 twips a pixel: top 40, left 53.3, height 20, width 66.7 pixels.
    QWidget form;
    form.resize(400, 300);
    QLabel label(QStringLiteral("x"), &form);
    label.setGeometry(50, 40, 100, 20);
    QFont f = label.font();
    // Gives the label a size of its own, 9 * 1.28 = 11.52, while the label "inherits" below takes
    // its font from the form.
    f.setPointSizeF(9);
    label.setFont(f);
    QLabel inherits(QStringLiteral("y"), &form);
    inherits.setGeometry(0, 0, 10, 10);
    const double formFont = form.font().pointSizeF();

    modGlobe::ScaleFormToScreen(&form, QSize(1024, 768));
    EXPECT_EQ(form.size(), QSize(512, 384));
    // 40 * 1.28 = 51.2 becomes 51 and 20 * 1.28 = 25.6 becomes 26, so values are rounded, not cut.
    EXPECT_EQ(label.geometry(), QRect(64, 51, 128, 26));
    EXPECT_NEAR(label.font().pointSizeF(), 11.52, 1e-6);
    EXPECT_NEAR(inherits.font().pointSizeF(), formFont * 1.28, 1e-6) << "scaled once, not through its parent too";
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), formFont) << "the form's own font stays";

    EXPECT_EQ(modGlobe::ScaleFactorsFor(QSize(1024, 768)).identity, false);

    modGlobe::ScaleFormToScreen(&form, QSize(800, 600));
    EXPECT_EQ(form.size(), QSize(512, 384)) << "nothing changes on 800 x 600";
}

TEST(ScaleFormTest, ControlsInFramesMoveWithTheirFrameAndPartsOfControlsFollowThem)
{
    QWidget form;
    form.resize(400, 300);
    QGroupBox frame(QStringLiteral("框"), &form);
    frame.setGeometry(100, 100, 200, 100);
    QLabel inFrame(QStringLiteral("x"), &frame);
    inFrame.setGeometry(10, 20, 50, 10);
    QComboBox combo(&form);
    // An editable combo holds an inner line edit that takes the combo's font. Scaling that edit as
    // a control in its own right would give 10 * 1.28 * 1.28 = 16.384 instead of 12.8.
    combo.setEditable(true);
    combo.setGeometry(0, 50, 100, 20);
    QFont f = combo.font();
    f.setPointSizeF(10);
    combo.setFont(f);
    QWidget laidOut(&form);
    laidOut.setGeometry(0, 200, 100, 50);
    auto *layout = new QVBoxLayout(&laidOut);
    QLabel inLayout(QStringLiteral("y"));
    layout->addWidget(&inLayout);
    laidOut.show();
    const QRect inLayoutBefore = inLayout.geometry();

    modGlobe::ScaleFormToScreen(&form, QSize(1024, 768));
    EXPECT_EQ(frame.geometry(), QRect(128, 128, 256, 128));
    // Positions are relative to the frame, so they take the same factor with no offset: 10 becomes
    // 12.8, rounded to 13.
    EXPECT_EQ(inFrame.geometry(), QRect(13, 26, 64, 13));
    EXPECT_EQ(combo.geometry(), QRect(0, 64, 128, 26));
    EXPECT_NEAR(combo.font().pointSizeF(), 12.8, 1e-6);
    EXPECT_NEAR(combo.lineEdit()->font().pointSizeF(), 12.8, 1e-6) << "the inner edit follows its box once";
    // Only the corner is compared, since the widget's size may follow its enlarged container.
    EXPECT_EQ(inLayout.geometry().topLeft(), inLayoutBefore.topLeft()) << "a layout places its own widgets";
    layout->removeWidget(&inLayout);
    inLayout.setParent(nullptr);
}

TEST(ListFillTest, ComboAndListSkipNullsAndChooseNothing)
{
    ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
    // Three rows with the NULL in the middle: a skipped NULL must leave neither a blank entry nor
    // end the fill early.
    dbData->execute(QStringLiteral("INSERT INTO 区域 (区域) VALUES ('东区'), (NULL), ('西区')"));
    auto rs = dbData->openRecordset(QStringLiteral("区域"), engine::RecordsetType::Dynaset);
    QComboBox box;
    // An old entry, to show that filling clears the box first: the count is 2, not 3.
    box.addItem(QStringLiteral("旧"));
    modGlobe::FillComboFromRs(rs.get(), &box, QStringLiteral("区域"));
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "东区");
    EXPECT_EQ(box.itemText(1), "西区");
    // QComboBox selects the first item added to an empty box by itself, so the fill has to undo or
    // prevent that.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(rs->eof());

    QListWidget list;
    // The recordset is still at its end from the combo, so the fill must return to the first row
    // itself.
    modGlobe::FillListFromRs(rs.get(), &list, QStringLiteral("区域"));
    EXPECT_EQ(list.count(), 2);

    auto none = dbData->openRecordset(
        QStringLiteral("SELECT * FROM 区域 WHERE 区域 = 'none'"), engine::RecordsetType::Dynaset);
    modGlobe::FillComboFromRs(none.get(), &box, QStringLiteral("区域"));
    EXPECT_EQ(box.count(), 0);
    CloseDataFile();
}

TEST(ListFillTest, AComboWhoseFillFailedStillAnswersItsOperator)
{
    ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
    auto rs = dbData->openRecordset(QStringLiteral("SysUser"), engine::RecordsetType::Dynaset);
    QComboBox box;
    int changes = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&changes](int) { ++changes; });
    // The error reaches the caller, as every fill's error does.
    EXPECT_THROW(modGlobe::FillComboFromRs(rs.get(), &box, QStringLiteral("NoSuchField")), engine::EngineError);
    EXPECT_FALSE(box.signalsBlocked());
    // The first item in an empty box moves the index from -1 to 0, which gives the one change
    // signal. The count also shows that the failed fill emitted none.
    box.addItem(QStringLiteral("管理员"));
    EXPECT_EQ(changes, 1) << "choosing a name after a failed fill still runs the lookup";
    CloseDataFile();
}

TEST(ListFillTest, FillListViewShowsDisplayTexts)
{
    ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
    dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 电话, 计费状态) VALUES ('001', '甲', NULL, 1), "
                                   "('002', '乙', '123', 0)"));
    auto rs = dbData->openRecordset(QStringLiteral("SELECT 编号, 电话, 计费状态, 名称 FROM 用户资料 ORDER BY 编号"),
        engine::RecordsetType::Snapshot);
    QTreeWidget lvw;
    // The flags follow the column order of the SELECT; the fourth hides 名称, leaving indexes 0 to 2
    // for the shown columns.
    EXPECT_TRUE(ModSql::FillListView(rs.get(), &lvw, { false, false, false, true }));
    ASSERT_EQ(lvw.topLevelItemCount(), 2);
    ASSERT_EQ(lvw.columnCount(), 3) << "名称 is hidden";
    EXPECT_EQ(lvw.headerItem()->text(2), "计费状态");
    // A NULL shows as empty text, while 计费状态 is shown in words: 1 as 计费中, 0 as 已报停.
    EXPECT_EQ(lvw.topLevelItem(0)->text(1), "");
    EXPECT_EQ(lvw.topLevelItem(0)->text(2), "计费中");
    EXPECT_EQ(lvw.topLevelItem(1)->text(2), "已报停");

    auto none = dbData->openRecordset(
        QStringLiteral("SELECT * FROM 用户资料 WHERE 编号 = 'x'"), engine::RecordsetType::Snapshot);
    // Without rows the result is false, yet the two items of the earlier fill are still removed.
    EXPECT_FALSE(ModSql::FillListView(none.get(), &lvw));
    EXPECT_EQ(lvw.topLevelItemCount(), 0);
    CloseDataFile();
}

} // namespace
