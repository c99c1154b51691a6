#include "fRPDangBanToravex.h"

#include "desktop/ListWindow.h"
#include "core/Seams.h"
#include "desktop/fMain.h"
#include "core/modGlobe.h"
#include "desktop/modGlobeForms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<fRPDangBanToravex> fRPDangBanToravex::s_instance;

fRPDangBanToravex::fRPDangBanToravex(QWidget *owner) : QDialog(owner)
{
    s_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("收费记录表"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *Label2
        = new QLabel(QStringLiteral("   统计收费可以按所有操作员或按操作员分类统计某一时段时收费记录。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    auto *options = new QGroupBox(QStringLiteral("选项"), this);
    auto *optionLayout = new QHBoxLayout(options);
    auto *group = new QButtonGroup(this);
    const QString texts[4]
        = { QStringLiteral("自定义"), QStringLiteral("本月"), QStringLiteral("本季"), QStringLiteral("本年") };
    for (int i = 0; i < 4; ++i) {
        Options[i] = new QRadioButton(texts[i], options);
        Options[i]->setObjectName(QStringLiteral("Options(%1)").arg(i));
        group->addButton(Options[i], i);
        optionLayout->addWidget(Options[i]);
    }

    auto *time = new QGroupBox(QStringLiteral("时间"), this);
    auto *form = new QFormLayout(time);
    cbo = new QComboBox(time);
    cbo->setObjectName(QStringLiteral("cbo"));
    dtpTimeStart = new QDateTimeEdit(time);
    dtpTimeStart->setObjectName(QStringLiteral("dtpTimeStart"));
    dtpEnd = new QDateTimeEdit(time);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateTimeEdit *e : { dtpTimeStart, dtpEnd }) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
        e->setCalendarPopup(true);
    }
    form->addRow(QStringLiteral("操作员:"), cbo);
    form->addRow(QStringLiteral("时间起:"), dtpTimeStart);
    form->addRow(QStringLiteral("至:"), dtpEnd);

    cmdOk = new QPushButton(QStringLiteral("记 录 &J"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdTongJi = new QPushButton(QStringLiteral("统 计 &T"), this);
    cmdTongJi->setObjectName(QStringLiteral("cmdTongJi"));
    cmdTongJi->setAutoDefault(false);
    cmdCanCel = new QPushButton(QStringLiteral("取 消 &C"), this);
    cmdCanCel->setObjectName(QStringLiteral("cmdCanCel"));
    cmdCanCel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : { cmdOk, cmdTongJi, cmdCanCel })
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(options);
    layout->addWidget(time);
    layout->addLayout(buttons);

    connect(group, &QButtonGroup::idClicked, this, &fRPDangBanToravex::Options_Click);
    for (QDateTimeEdit *e : { dtpTimeStart, dtpEnd })
        connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (!m_settingPeriod)
                Options[0]->setChecked(true);
        });
    connect(cmdOk, &QPushButton::clicked, this, &fRPDangBanToravex::cmdOk_Click);
    connect(cmdTongJi, &QPushButton::clicked, this, &fRPDangBanToravex::cmdTongJi_Click);
    connect(cmdCanCel, &QPushButton::clicked, this, &QWidget::close);
}

fRPDangBanToravex *fRPDangBanToravex::instance()
{
    return s_instance.data();
}

void fRPDangBanToravex::Run()
{
    fRPDangBanToravex *d = s_instance.data();
    if (!d) {
        d = new fRPDangBanToravex(fMain::instance());
        if (!d->Form_Load()) {
            delete d;
            return;
        }
    }
    d->Form_Activate();
    d->exec();
}

bool fRPDangBanToravex::Form_Load()
{
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        rOperators = dbData->openRecordset(QStringLiteral("SysUser"), engine::RecordsetType::Snapshot);
        modGlobe::FillComboFromRs(rOperators.get(), cbo, QStringLiteral("Name"));
        cbo->addItem(ChargeStatistics::AllOperators);
        cbo->setCurrentIndex(-1);
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

void fRPDangBanToravex::setPeriod(const ChargeStatistics::Period &p)
{
    m_settingPeriod = true;
    dtpTimeStart->setDateTime(p.start);
    dtpEnd->setDateTime(p.end);
    m_settingPeriod = false;
}

void fRPDangBanToravex::Form_Activate()
{
    const QDateTime now = Seams::now();
    setPeriod({ QDateTime(now.date(), QTime(0, 0)), now });
}

void fRPDangBanToravex::Options_Click(int index)
{
    setPeriod(ChargeStatistics::PresetPeriod(static_cast<ChargeStatistics::Preset>(index), Seams::today(), period()));
}

ChargeStatistics::Period fRPDangBanToravex::period() const
{
    return { dtpTimeStart->dateTime(), dtpEnd->dateTime() };
}

QString fRPDangBanToravex::operatorText() const
{
    return cbo->currentText();
}

void fRPDangBanToravex::BuildRecordSql()
{
    sSql = ChargeStatistics::PeriodQuery(period(), operatorText());
    hide();
}

void fRPDangBanToravex::cmdOk_Click()
{
    BuildRecordSql();
    // A listing that failed was reported by the query viewer: the list window open before keeps its own title.
    if (!ModSql::ShowRecords(sSql.sql, QStringLiteral("操作员：") + operatorText(), sSql.params))
        return;
    if (AbstractListWindow *list = ListWindow::Loaded())
        list->setStitle(QStringLiteral("收费记录明细表"));
}

void fRPDangBanToravex::cmdTongJi_Click()
{
    ChargeStatistics::Table table;
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        QStringList operators;
        for (int i = 0; i + 1 < cbo->count(); ++i)
            operators << cbo->itemText(i);
        table = ChargeStatistics::Build(*dbData, period(), operatorText(), operators);
    } catch (...) {
        modGlobe::ReportError();
        return;
    }
    if (table.empty) {
        Seams::MsgBox(QStringLiteral("没有收费资料!"), Seams::OkOnly, Seams::Exclamation);
        return;
    }
    close();
    ListOutput::PrintCollections(true, table.headers, table.cells, QStringLiteral("收费统计表"), 1);
}
