/*
 * Shows a window in which the operator picks a source and stacks conditions, and hands the
 * resulting SQL to listeners through the builder's FindUnload signal. Each edit reads the rows
 * back with conditions() and shows the statement or the error in the status label. accept() stores
 * the condition tail in m_tail and closes; closeEvent then raises the signal, and a listener may
 * refuse the close. An empty tail means cancelled. Builder and window refer to each other through
 * QPointer, so either may disappear first.
 */
#include "QueryBuilder.h"

#include "ComponentError.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace report {

namespace {

enum Column { JoinColumn, FieldColumn, ComparisonColumn, ValueColumn };

QString placeholderFor(int type)
{
    if (engine::isNumericType(type))
        return QStringLiteral("数字");
    switch (type) {
    case engine::dbBoolean:
        return QStringLiteral("是 或 否");
    case engine::dbDate:
        return QStringLiteral("如 2026-12-17");
    default:
        return QString();
    }
}

} // namespace

QueryBuilderWindow::QueryBuilderWindow(
    QueryBuilder *builder, const std::shared_ptr<engine::Database> &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_builder(builder), m_db(db)
{
    // Qt deletes the window after an accepted close, so the builder keeps only a QPointer to it
    // and does not own it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window must not end the application, even if it is the last one visible.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("创建查询报表"));

    CboView = new QComboBox(this);
    CboView->setObjectName(QStringLiteral("CboView"));
    conditionTable = new QTableWidget(0, 4, this);
    conditionTable->setHorizontalHeaderLabels(
        { QStringLiteral("关系"), QStringLiteral("字段"), QStringLiteral("比较"), QStringLiteral("值") });
    conditionTable->horizontalHeader()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    conditionTable->verticalHeader()->hide();
    conditionTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    conditionTable->setSelectionMode(QAbstractItemView::SingleSelection);
    statusLabel = new QLabel(this);
    statusLabel->setWordWrap(true);
    // The preview holds operators such as < and text typed by the operator, which automatic format
    // detection could take for markup.
    statusLabel->setTextFormat(Qt::PlainText);

    auto *add = new QPushButton(QStringLiteral("添加条件 &A"), this);
    auto *remove = new QPushButton(QStringLiteral("删除条件 &D"), this);
    auto *ok = new QPushButton(QStringLiteral("确定 &O"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("取消 &C"), this);
    ok->setDefault(true);
    connect(add, &QPushButton::clicked, this, &QueryBuilderWindow::addCondition);
    connect(remove, &QPushButton::clicked, this, &QueryBuilderWindow::removeCondition);
    connect(ok, &QPushButton::clicked, this, &QueryBuilderWindow::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QueryBuilderWindow::cancel);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("数据来源:"), CboView);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("条件:"), this));
    layout->addWidget(conditionTable, 1);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);
    resize(640, 420);

    try {
        CboView->addItems(sources(*m_db));
    } catch (const engine::EngineError &e) {
        statusLabel->setText(e.description());
    }
    // Connected after the list is filled, since adding the first items already changes the current
    // text; the call below then loads the fields once.
    connect(CboView, &QComboBox::currentTextChanged, this, &QueryBuilderWindow::sourceChanged);
    sourceChanged();
}

QStringList QueryBuilderWindow::sources(engine::Database &db)
{
    QStringList out;
    for (const QString &table : db.tableNames()) {
        if (table.compare(QLatin1String("SysUser"), Qt::CaseInsensitive) == 0
            || table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        out << table;
    }
    out << db.queryNames();
    return out;
}

void QueryBuilderWindow::sourceChanged()
{
    // Existing conditions name fields of the previous source, so they go before the new fields are
    // read.
    conditionTable->setRowCount(0);
    m_fields.clear();
    const QString source = CboView->currentText();
    if (source.isEmpty()) {
        updatePreview();
        return;
    }
    try {
        if (m_db->tableExists(source)) {
            for (const engine::FieldInfo &f : m_db->fields(source))
                m_fields << std::make_pair(f.name, f.type);
        } else {
            // A name that is no table is taken as a stored query. WHERE 0 returns no rows but
            // still yields the column names and types.
            auto rs = m_db->openRecordset(engine::SourceKind::Sql,
                QStringLiteral("SELECT * FROM %1 WHERE 0").arg(engine::quoteIdentifier(source)),
                engine::RecordsetType::Snapshot);
            // A column without a type (0) is treated as text.
            for (int i = 0; i < rs->fieldCount(); ++i)
                m_fields << std::make_pair(rs->fieldName(i), rs->fieldType(i) ? rs->fieldType(i) : int(engine::dbText));
        }
    } catch (const engine::EngineError &e) {
        statusLabel->setText(e.description());
        // Returns without updatePreview, which would overwrite the error message.
        return;
    }
    updatePreview();
}

// Adds a row of four widgets. The field box carries each field's type as item data, which is where
// conditions() gets it from. Nothing is added while the source has no known fields.
void QueryBuilderWindow::addCondition()
{
    if (m_fields.isEmpty())
        return;
    const int row = conditionTable->rowCount();
    conditionTable->insertRow(row);
    auto *join = new QComboBox;
    join->addItems(joinLabels());
    // The first condition has nothing before it to join to, and buildConditionTail ignores its
    // join.
    join->setEnabled(row > 0);
    auto *field = new QComboBox;
    for (const auto &[name, type] : m_fields)
        field->addItem(name, type);
    auto *comparison = new QComboBox;
    comparison->addItems(comparisonLabels());
    auto *value = new QLineEdit;
    // A newly filled field box stands on its first entry, so the hint starts with that field's
    // type; the handler below keeps it in step afterwards.
    value->setPlaceholderText(placeholderFor(m_fields.first().second));
    conditionTable->setCellWidget(row, JoinColumn, join);
    conditionTable->setCellWidget(row, FieldColumn, field);
    conditionTable->setCellWidget(row, ComparisonColumn, comparison);
    conditionTable->setCellWidget(row, ValueColumn, value);
    // Signals are connected once all four widgets are in their cells, because updatePreview reads
    // every row through conditions(), which uses the boxes without a null check.
    connect(join, &QComboBox::currentIndexChanged, this, &QueryBuilderWindow::updatePreview);
    // The handler captures the widgets rather than the row number, because row numbers shift when
    // an earlier row is removed.
    connect(field, &QComboBox::currentIndexChanged, this, [this, field, value] {
        value->setPlaceholderText(placeholderFor(field->currentData().toInt()));
        updatePreview();
    });
    connect(comparison, &QComboBox::currentIndexChanged, this, [this, comparison, value] {
        const int c = comparison->currentIndex();
        // Both emptiness tests ignore the value. Its text stays in the disabled field and counts
        // again when another comparison is chosen.
        value->setEnabled(c != QueryCondition::IsEmpty && c != QueryCondition::IsNotEmpty);
        updatePreview();
    });
    connect(value, &QLineEdit::textChanged, this, &QueryBuilderWindow::updatePreview);
    conditionTable->setCurrentCell(row, ValueColumn);
    updatePreview();
}

void QueryBuilderWindow::removeCondition()
{
    int row = conditionTable->currentRow();
    // With no current row the last one is removed; with no rows at all nothing happens.
    if (row < 0)
        row = conditionTable->rowCount() - 1;
    if (row < 0)
        return;
    conditionTable->removeRow(row);
    // The row that moved up to the top may have had an active join, which no longer applies there.
    if (conditionTable->rowCount() > 0)
        joinBox(0)->setEnabled(false);
    updatePreview();
}

// Null when the row does not exist or its cell holds another kind of widget; the same goes for the
// two accessors below.
QComboBox *QueryBuilderWindow::joinBox(int row) const
{
    return qobject_cast<QComboBox *>(conditionTable->cellWidget(row, JoinColumn));
}

QComboBox *QueryBuilderWindow::fieldBox(int row) const
{
    return qobject_cast<QComboBox *>(conditionTable->cellWidget(row, FieldColumn));
}

QComboBox *QueryBuilderWindow::comparisonBox(int row) const
{
    return qobject_cast<QComboBox *>(conditionTable->cellWidget(row, ComparisonColumn));
}

QWidget *QueryBuilderWindow::valueEdit(int row) const
{
    return conditionTable->cellWidget(row, ValueColumn);
}

QList<QueryCondition> QueryBuilderWindow::conditions() const
{
    QList<QueryCondition> out;
    for (int row = 0; row < conditionTable->rowCount(); ++row) {
        QueryCondition c;
        // Index 1 is the second entry of joinLabels(), so the order of those labels matters.
        c.join = joinBox(row)->currentIndex() == 1 ? QueryCondition::Or : QueryCondition::And;
        c.field = fieldBox(row)->currentText();
        c.fieldType = fieldBox(row)->currentData().toInt();
        // The index is cast straight to the enum, so comparisonLabels() must list its texts in
        // enum order.
        c.comparison = QueryCondition::Comparison(comparisonBox(row)->currentIndex());
        if (auto *edit = qobject_cast<QLineEdit *>(valueEdit(row)))
            c.value = edit->text();
        out << c;
    }
    return out;
}

void QueryBuilderWindow::updatePreview()
{
    const QString source = CboView->currentText();
    if (source.isEmpty()) {
        statusLabel->setText(QStringLiteral("没有可以查询的数据。"));
        return;
    }
    try {
        // Clears the red of an earlier error before a valid statement is shown.
        statusLabel->setStyleSheet(QString());
        statusLabel->setText(
            QStringLiteral("SELECT * FROM ") + engine::quoteIdentifier(source) + buildConditionTail(conditions()));
    } catch (const ComponentError &e) {
        statusLabel->setStyleSheet(QStringLiteral("color: #b00000"));
        statusLabel->setText(e.description());
    }
}

// Builds the tail afresh instead of reusing the preview. A bad value leaves the window open with
// the reason in red.
bool QueryBuilderWindow::accept()
{
    if (CboView->currentText().isEmpty()) {
        statusLabel->setText(QStringLiteral("请选择数据来源。"));
        return false;
    }
    QString tail;
    try {
        tail = buildConditionTail(conditions());
    } catch (const ComponentError &e) {
        statusLabel->setStyleSheet(QStringLiteral("color: #b00000"));
        statusLabel->setText(e.description());
        return false;
    }
    // The caller tells "nothing built" by the empty text, so a source taken whole is handed over as a lone blank.
    m_tail = tail.isEmpty() ? QStringLiteral(" ") : tail;
    // close() runs closeEvent before it returns, so listeners have already been told. False means
    // that one of them kept the window open. Deletion is deferred to the event loop, so members
    // can still be used here.
    if (!close()) {
        m_tail.clear();
        return false;
    }
    return true;
}

// With the tail empty, closeEvent hands over two empty texts, which tells listeners that nothing
// was built.
void QueryBuilderWindow::cancel()
{
    m_tail.clear();
    close();
}

void QueryBuilderWindow::closeQuietly()
{
    // Must come before close(). While the builder's destructor runs, the QPointer is not yet null,
    // and closeEvent would raise a signal on an object being destroyed.
    m_builder.clear();
    close();
}

// All ways of closing meet here: accept() arrives with a tail, while cancel() and the title bar
// arrive without one. The builder is checked again after the signal, because a listener may have
// destroyed it.
void QueryBuilderWindow::closeEvent(QCloseEvent *event)
{
    // A further close event after an accepted one passes without raising FindUnload twice.
    if (m_closing) {
        event->accept();
        return;
    }
    // A copy, so the text handed over stays the same if a listener calls something that changes
    // m_tail.
    const QString tail = m_tail;
    const QString all = tail.isEmpty()
        ? QString()
        : QStringLiteral("SELECT * FROM ") + engine::quoteIdentifier(CboView->currentText()) + tail;
    bool keepOpen = false;
    // keepOpen is a local variable read right after the signal, so listeners have to be connected
    // directly; a queued one would write to it too late.
    if (m_builder)
        Q_EMIT m_builder->FindUnload(all, tail, &keepOpen);
    if (keepOpen) {
        // Otherwise a later close from the title bar would deliver this refused condition as if it
        // had been confirmed.
        m_tail.clear();
        event->ignore();
        return;
    }
    m_closing = true;
    // A closed window is no longer the builder's, even before Qt deletes it: a new OpenBuilder gets a new one.
    if (m_builder && m_builder->m_window == this)
        m_builder->m_window.clear();
    event->accept();
}

QueryBuilder::~QueryBuilder()
{
    // A builder replaced by a new one takes its window along, without raising FindUnload.
    if (m_window) {
        m_window->closeQuietly();
    }
}

void QueryBuilder::OpenBuilder(const std::shared_ptr<engine::Database> &db, QWidget *parent)
{
    if (!db || !db->isOpen())
        throw ComponentError(QStringLiteral("数据库没有打开，不能创建查询。"));
    // An open window is only brought to the front; the database and parent passed in this call are
    // then ignored.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_window = new QueryBuilderWindow(this, db, parent);
    m_window->show();
}

// Null when no window is open, including after an accepted close that Qt has not yet followed with
// deletion.
QWidget *QueryBuilder::BuilderWindow() const
{
    return m_window.data();
}

QString QueryBuilder::CboView() const
{
    return m_window ? m_window->CboView->currentText() : QString();
}

} // namespace report
