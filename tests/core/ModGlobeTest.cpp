#include "core/modGlobe.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Settings.h"
#include "desktop/modGlobeForms.h"
#include "engine/EngineError.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

QString refusal(const QString &right)
{
    return QStringLiteral("对不起，您无'") + right + QStringLiteral("'权限!请通过管理员为您设置该权限!");
}

// A data file with the administrator and an operator 张三 whose rights the test sets.
class RightsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = testsupport::makeTestDataFile();
        auto db = engine::Database::open(path, databasePassword());
        db->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD, 用户管理, 系统设置, 收费管理, 打印权限, 账务辅助, "
                                   "修改数据, 月扣余额, 资料录入) VALUES ('张三', 'x', 1, 0, 1, 1, 1, 1, 1, 1)"));
        db->close();
        ASSERT_TRUE(testsupport::openAsDataFile(path));
        sOperator = QStringLiteral("张三");
        ASSERT_TRUE(ModSql::PositionOperator(sOperator));
    }
    void TearDown() override
    {
        sOperator.clear();
        CloseDataFile();
    }
};

struct RightCase
{
    const char *right;
    bool granted;
    bool beep;
    bool message;
};

TEST_F(RightsFixture, CheckRightTable)
{
    const RightCase cases[] = {
        { "用户管理", true, false, false }, // True
        { "系统设置", false, true, true }, // False: beep and refusal
        { "没有这个权限", false, false, true }, // no such field
        { "Name", false, false, true }, // a field, but not a right: never read as one
    };
    for (const RightCase &c : cases) {
        ScriptedSeams seams;
        const QString right = QString::fromUtf8(c.right);
        EXPECT_EQ(modGlobe::CheckRight(right), c.granted) << c.right;
        EXPECT_EQ(seams.beeps, c.beep ? 1 : 0) << c.right;
        ASSERT_EQ(seams.messages.size(), c.message ? 1 : 0) << c.right;
        if (c.message) {
            EXPECT_EQ(seams.messages[0].prompt, refusal(right));
            EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
        }
    }
}

TEST_F(RightsFixture, AnUnreadableRightIsRefusedWithoutTheBeep)
{
    // The operator's row is gone (another workstation removed it): nothing can be read.
    dbData->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = '张三'"));
    ScriptedSeams seams;
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("月扣余额")));
    EXPECT_EQ(seams.beeps, 0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, refusal(QStringLiteral("月扣余额")));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
}

TEST_F(RightsFixture, RightsComeFromTheLoggedInOperatorsOwnRowWhereverTheRecordsetStands)
{
    // The standing recordset wanders to the administrator (as the operators window does), but 张三 stays 张三.
    ASSERT_TRUE(ModSql::PositionOperator(QStringLiteral("管理员")));
    ScriptedSeams seams;
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("系统设置")));
    EXPECT_EQ(seams.beeps, 1);

    // And the administrator, once logged in, is not held back by the row 张三's window left it on.
    sOperator = QStringLiteral("管理员");
    ASSERT_TRUE(ModSql::PositionOperator(QStringLiteral("张三")));
    EXPECT_TRUE(modGlobe::CheckRight(QStringLiteral("系统设置")));
}

TEST_F(RightsFixture, RightsFollowAReopenedFile)
{
    // A reopen puts a fresh recordset on the first row (the administrator); the check still reads 张三.
    const QString path = sDataPath;
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    ScriptedSeams seams;
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("系统设置")));
    EXPECT_EQ(seams.beeps, 1);
}

TEST_F(RightsFixture, WriteLogStoresOperatorActionDoneFlagAndTime)
{
    ScriptedSeams seams;
    seams.clock = QDateTime(QDate(2008, 5, 6), QTime(10, 11, 12));
    EXPECT_TRUE(modGlobe::WriteLog(QStringLiteral("收费管理"), true));
    const QDateTime first = seams.clock;
    seams.clock = seams.clock.addSecs(60);
    sOperator.clear();
    EXPECT_TRUE(modGlobe::WriteLog(QStringLiteral("压缩数据"), true));
    auto rs
        = dbData->openRecordset(QStringLiteral("SELECT 操作员, 操作, 是否完成, 时间 FROM 上机日志 ORDER BY 时间, 操作"),
            engine::RecordsetType::Snapshot);
    ASSERT_EQ(rs->recordCount(), 2);
    rs->moveFirst();
    EXPECT_EQ(rs->value(0).toString(), "张三");
    EXPECT_EQ(rs->value(1).toString(), "收费管理");
    EXPECT_EQ(rs->value(2).toBool(), true);
    EXPECT_EQ(rs->value(3).toDateTime(), first);
    rs->moveNext();
    EXPECT_EQ(rs->value(0).toString(), "") << "before any login the operator is empty";
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(RightsFixture, FailedLogWriteReportsAndSaysSo)
{
    ScriptedSeams seams;
    rLog.reset();
    EXPECT_FALSE(modGlobe::WriteLog(QStringLiteral("收费管理"), true));
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(seams.messages[1].prompt, "不能更新日志文件!");
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
}

TEST(ReportErrorTest, TextsByNumber)
{
    const QString hint = QStringLiteral("如有问题，请与程序开发商联系!");
    const struct
    {
        int number;
        QString expected;
    } cases[] = {
        { 3017, QStringLiteral("记录内容太多!") },
        { 3021, QStringLiteral("没有当前记录!") },
        { 3022, QStringLiteral("重复的记录,请检查原因!") },
        { 3126, QStringLiteral("数据库版本不同，请升级为最新的数据库。如有问题，请与技术支持商联系！") },
        { 3420, QStringLiteral("D\n\n尝试退出系统后再重新启动收费系统继续操作！") },
        { 3421, QStringLiteral("由于数据类型不同或转换错误，导致更新数据失败!") },
        { 3260, QStringLiteral("D") + hint },
        { 94, QStringLiteral("D") + hint },
    };
    for (const auto &c : cases) {
        ScriptedSeams seams;
        modGlobe::ReportError(c.number, QStringLiteral("D"));
        ASSERT_EQ(seams.messages.size(), 1) << c.number;
        EXPECT_EQ(seams.messages[0].prompt, c.expected) << c.number;
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation) << c.number;
    }
}

TEST(ReportErrorTest, Error364ShowsNothingAndCaughtErrorsAreReported)
{
    ScriptedSeams seams;
    modGlobe::ReportError(364, QStringLiteral("closed while loading"));
    EXPECT_TRUE(seams.messages.isEmpty());
    try {
        engine::raise(engine::ErrNoCurrentRecord);
    } catch (...) {
        modGlobe::ReportError();
    }
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "没有当前记录!");
}

TEST(FilterKeyTest, NumericInputs)
{
    const QString money = QStringLiteral("0123456789.。-");
    const QString months = QStringLiteral("0.。123456789");
    const struct
    {
        QChar key;
        QString allowed;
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
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(&edit, &press);
    }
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
    const auto walk = [&] {
        for (QWidget *w : inputs)
            if (modGlobe::FocusIfUnvisited(w))
                return w;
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
    f.setPointSizeF(9);
    label.setFont(f);
    QLabel inherits(QStringLiteral("y"), &form);
    inherits.setGeometry(0, 0, 10, 10);
    const double formFont = form.font().pointSizeF();

    modGlobe::ScaleFormToScreen(&form, QSize(1024, 768));
    EXPECT_EQ(form.size(), QSize(512, 384));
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
    EXPECT_EQ(inFrame.geometry(), QRect(13, 26, 64, 13));
    EXPECT_EQ(combo.geometry(), QRect(0, 64, 128, 26));
    EXPECT_NEAR(combo.font().pointSizeF(), 12.8, 1e-6);
    EXPECT_NEAR(combo.lineEdit()->font().pointSizeF(), 12.8, 1e-6) << "the inner edit follows its box once";
    EXPECT_EQ(inLayout.geometry().topLeft(), inLayoutBefore.topLeft()) << "a layout places its own widgets";
    layout->removeWidget(&inLayout);
    inLayout.setParent(nullptr);
}

TEST(ListFillTest, ComboAndListSkipNullsAndChooseNothing)
{
    ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
    dbData->execute(QStringLiteral("INSERT INTO 区域 (区域) VALUES ('东区'), (NULL), ('西区')"));
    auto rs = dbData->openRecordset(QStringLiteral("区域"), engine::RecordsetType::Dynaset);
    QComboBox box;
    box.addItem(QStringLiteral("旧"));
    modGlobe::FillComboFromRs(rs.get(), &box, QStringLiteral("区域"));
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "东区");
    EXPECT_EQ(box.itemText(1), "西区");
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(rs->eof());

    QListWidget list;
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
    EXPECT_TRUE(ModSql::FillListView(rs.get(), &lvw, { false, false, false, true }));
    ASSERT_EQ(lvw.topLevelItemCount(), 2);
    ASSERT_EQ(lvw.columnCount(), 3) << "名称 is hidden";
    EXPECT_EQ(lvw.headerItem()->text(2), "计费状态");
    EXPECT_EQ(lvw.topLevelItem(0)->text(1), "");
    EXPECT_EQ(lvw.topLevelItem(0)->text(2), "计费中");
    EXPECT_EQ(lvw.topLevelItem(1)->text(2), "已报停");

    auto none = dbData->openRecordset(
        QStringLiteral("SELECT * FROM 用户资料 WHERE 编号 = 'x'"), engine::RecordsetType::Snapshot);
    EXPECT_FALSE(ModSql::FillListView(none.get(), &lvw));
    EXPECT_EQ(lvw.topLevelItemCount(), 0);
    CloseDataFile();
}

TEST(SmallHelpersTest, IsLetterFileExistsAndCancelPendingEdit)
{
    EXPECT_TRUE(modGlobe::IsLetter(QStringLiteral("abc")));
    EXPECT_TRUE(modGlobe::IsLetter(QStringLiteral("Zed")));
    EXPECT_FALSE(modGlobe::IsLetter(QStringLiteral("1a")));
    EXPECT_FALSE(modGlobe::IsLetter(QStringLiteral("用户")));
    EXPECT_THROW(modGlobe::IsLetter(QString()), engine::EngineError);

    const QString path = testsupport::makeTestDataFile();
    EXPECT_TRUE(modGlobe::FileExists(path));
    EXPECT_FALSE(modGlobe::FileExists(path + QStringLiteral(".missing")));

    ASSERT_TRUE(testsupport::openAsDataFile(path));
    rSystem->edit();
    rSystem->setValue(QStringLiteral("liushuihao"), 99);
    modGlobe::CancelPendingEdit(rSystem.get());
    EXPECT_EQ(rSystem->editMode(), engine::dbEditNone);
    modGlobe::CancelPendingEdit(rSystem.get()); // nothing pending: no error
    modGlobe::CancelPendingEdit(nullptr);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 0);
    CloseDataFile();
}

} // namespace

namespace {

// Whatever fails underneath, the operator reads Chinese only.
TEST(ReportErrorTest, NoEnglishReachesTheMessage)
{
    testsupport::ScriptedSeams seams;
    const std::function<void()> failures[] = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("database or disk is full"); },
        [] { engine::raise(engine::ErrDiskFull); },
        [] { engine::raise(engine::ErrCorrupt); },
        [] { engine::raise(engine::ErrTransactionLost); },
    };
    for (const auto &f : failures) {
        try {
            f();
        } catch (...) {
            modGlobe::ReportError();
        }
    }
    ASSERT_EQ(seams.messages.size(), int(std::size(failures)));
    for (const QString &p : seams.prompts())
        EXPECT_FALSE(p.contains(QRegularExpression("[A-Za-z]"))) << p.toStdString();
}

} // namespace
