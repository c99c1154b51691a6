#include "Form1.h"

#include "CheckerSettings.h"
#include "ValueText.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QAbstractItemView>
#include <QBackingStore>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

namespace {

// The hourglass for the length of a check, whatever way the check ends.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Appending to a choice-only box must not pick an entry: the box shows what the user chose, or nothing.
void appendItems(QComboBox *box, const QStringList &items)
{
    const int chosen = box->currentIndex();
    for (const QString &item : items)
        box->addItem(item);
    box->setCurrentIndex(chosen);
}

const QString kWaitingCaption = QStringLiteral("正在等待其他工作站… ");

// The wait in a few words: the caption is the checker's only feedback, and a title bar as wide as the fixed window
// cuts a longer one in the middle, where it says who has the file.
QString waitCaption(engine::LockWaitKind kind)
{
    return kWaitingCaption
        + (kind == engine::LockWaitKind::WholeFile ? QStringLiteral("数据文件正被独占使用")
                                                   : QStringLiteral("数据文件正被写入"));
}

constexpr int kListWidth = 480;
constexpr int kListHeight = 240;
constexpr int kListColumns = 3;

} // namespace

Form1::Form1(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    buildControls();
    Form_Load();
    engine::setLockWaitObserver([this](bool waiting) { showLockWait(waiting); });
    engine::setLockWaitRefresh([this] { paintDuringLockWait(); });
}

Form1::~Form1()
{
    engine::setLockWaitObserver({});
    engine::setLockWaitRefresh({});
    if (m_waiting)
        QGuiApplication::restoreOverrideCursor();
}

void Form1::showLockWait(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    if (waiting) {
        m_captionBeforeWait = windowTitle();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        setWindowTitle(waitCaption(engine::lockWaitKind()));
        paintDuringLockWait();
    } else {
        QGuiApplication::restoreOverrideCursor();
        // The step that waited sets its own caption next; until then the one from before stands.
        if (windowTitle().startsWith(kWaitingCaption))
            setWindowTitle(m_captionBeforeWait);
    }
}

void Form1::paintDuringLockWait()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    if (!isVisible() || testAttribute(Qt::WA_DontShowOnScreen))
        return;
    repaint();
    // A repaint hands the screen only what it painted anew: where a box closed over the window just before the wait,
    // the screen would go on showing it, since the event loop that answers the screen does not run. The window goes
    // to the screen whole.
    if (QBackingStore *store = backingStore(); store && windowHandle())
        store->flush(QRegion(rect()));
}

void Form1::buildControls()
{
    setWindowTitle(QStringLiteral("Tesmarin"));

    Label2 = new QLabel(QStringLiteral("数据路径："), this);
    txtpath = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("密码："), this);
    txtCanShu = new QLineEdit(this);
    txtCanShu->setEchoMode(QLineEdit::Password);
    txtCanShu->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    cmdOpen = new QPushButton(QStringLiteral("打开"), this);
    Label4 = new QLabel(QStringLiteral("要检查哪个表："), this);
    cboTable = new QComboBox(this);
    cboTable->setEditable(false);
    Label1 = new QLabel(QStringLiteral("要检查找表哪一项:"), this);
    cboField = new QComboBox(this);
    cboField->setEditable(false);
    cmdFind = new QPushButton(QStringLiteral("检查"), this);
    cmdFind->setDefault(true);

    // Entries run down the first column, then the second and third; more scroll sideways.
    List1 = new QListWidget(this);
    List1->setSortingEnabled(false);
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setMovement(QListView::Static);
    List1->setUniformItemSizes(true);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setFixedSize(kListWidth, kListHeight);
    const int columnWidth = (kListWidth - 2 * List1->frameWidth()) / kListColumns;
    List1->setGridSize(QSize(columnWidth, List1->fontMetrics().height() + 2));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(txtpath, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(txtCanShu, 1, 1);
    grid->addWidget(cmdOpen, 1, 2);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(cboTable, 2, 1, 1, 2);
    grid->addWidget(Label1, 3, 0);
    grid->addWidget(cboField, 3, 1);
    grid->addWidget(cmdFind, 3, 2);
    grid->addWidget(List1, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtpath, &QLineEdit::textChanged, this, [this] { txtpath_Change(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cboTable, &QComboBox::activated, this, [this] { cboTable_Click(); });
    connect(cboTable->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { cboTable_Scroll(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
}

void Form1::Form_Load()
{
    txtpath->setText(dupcheck::configuredDataPath());
    txtCanShu->setText(dupcheck::configuredPassword());
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // The window has no cancel button: Esc must not close the program.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form1::txtpath_Change()
{
    cboField->clear();
    cboTable->clear();
}

void Form1::cmdOpen_Click()
{
    try {
        // Read-only: the checker never writes, and it must never keep the main program's writers waiting.
        auto db = engine::Database::open(txtpath->text(), txtCanShu->text(), engine::OpenMode::ReadOnly);
        dbSource = db;
        appendItems(cboTable, db->tableNames());
        setWindowTitle(QStringLiteral("已打开数据库!"));
    } catch (const std::exception &e) {
        setWindowTitle(engine::describe(e));
    }
}

void Form1::cboTable_Scroll()
{
    cboTable_Click();
}

void Form1::cboTable_Click()
{
    const QString table = cboTable->currentText();
    if (table.isEmpty())
        return;
    cboField->clear();
    try {
        if (!dbSource)
            engine::raise(engine::ErrObjectInvalid);
        // A snapshot is read whole here, so the check later walks memory and holds no lock on the file.
        rSource = dbSource->openRecordset(
            QStringLiteral("SELECT * FROM ") + engine::quoteIdentifier(table), engine::RecordsetType::Snapshot);
        appendItems(cboField, rSource->fieldNames());
        setWindowTitle(QStringLiteral("已找开表,并向列表加载数据"));
    } catch (const std::exception &e) {
        setWindowTitle(engine::describe(e));
    }
}

void Form1::cmdFind_Click()
{
    if (cboTable->currentText().isEmpty()) {
        if (cboTable->count() == 0)
            cmdOpen_Click();
        cboTable->setFocus();
        return;
    }
    if (cboField->currentText().isEmpty()) {
        cboField->setFocus();
        return;
    }
    QString failure;
    {
        WaitCursor wait;
        setWindowTitle(QStringLiteral("正在检查...."));
        failure = runCheck();
    }
    // A check that could not read every row tells why, rather than a count of what it read as the result.
    if (!failure.isEmpty()) {
        setWindowTitle(failure);
        return;
    }
    setWindowTitle(QStringLiteral("已完成检查: 共有") + QString::number(List1->count()) + QStringLiteral("项重复值!"));
}

QString Form1::runCheck()
{
    cSeen.emplace();
    List1->clear();
    if (!rSource)
        return QString();
    // A failing step is skipped and the check goes on; the first failure is kept, so that a count short of it is
    // not shown as the result.
    QString failure;
    const auto keep = [&](const std::exception &e) {
        if (failure.isEmpty())
            failure = engine::describe(e);
    };
    int column = -1;
    int type = engine::dbText;
    try {
        column = rSource->fieldIndex(cboField->currentText());
        if (column < 0 || rSource->recordCount() == 0)
            return QString();
        type = rSource->fieldType(column);
        rSource->moveFirst();
    } catch (const std::exception &e) {
        keep(e);
        return failure;
    }
    for (;;) {
        try {
            if (rSource->eof())
                return failure;
        } catch (const std::exception &e) {
            keep(e);
            return failure;
        }
        try {
            // A value without a text form (Null) is neither remembered nor listed.
            if (const auto text = dupcheck::textForm(rSource->value(column), type))
                DoFindSame(*text);
        } catch (const std::exception &e) {
            keep(e);
        }
        try {
            rSource->moveNext();
        } catch (const std::exception &e) {
            keep(e);
            return failure;
        }
    }
}

void Form1::DoFindSame(QString text)
{
    if (!cSeen)
        cSeen.emplace();
    // Only a key already held means a repeat; the collection has no other way to refuse.
    if (!cSeen->add(text))
        List1->addItem(text);
}
