/*
 * Reaches the list window and the print functions through std::function objects installed at run
 * time. ShowRecords joins the parts: it opens a snapshot, sizes the hidden-column flags to its
 * fields, then fills and shows the window that the provider returns. Without a provider or hook,
 * the calls that need one return false or null, or do nothing.
 */
#include "ListWindow.h"

#include "Commands.h"
#include "WaitCursor.h"
#include "core/modGlobe.h"

#include <QHash>

void ResetHideField(int fieldCount)
{
    // qMax keeps a negative count from giving a negative size. Five fields give six flags, indexes
    // 0 to 5, and whatever was hidden before is forgotten.
    bHideField = QList<bool>(qMax(0, fieldCount) + 1, false);
}

bool IsFieldHidden(int index)
{
    return index >= 0 && index < bHideField.size() && bHideField[index];
}

namespace ListWindow {

namespace {
// A function-local static is built on first use, so a provider can be set even during static
// initialisation.
Provider &provider()
{
    static Provider p;
    return p;
}
QHash<QString, ColumnChooserTarget> &targets()
{
    static QHash<QString, ColumnChooserTarget> t;
    return t;
}
} // namespace

void setProvider(Provider p)
{
    provider() = std::move(p);
}
bool installed()
{
    return bool(provider());
}
AbstractListWindow *Load()
{
    return provider() ? provider()(true) : nullptr;
}
AbstractListWindow *Loaded()
{
    return provider() ? provider()(false) : nullptr;
}

void SetColumnChooserTarget(const QString &mode, ColumnChooserTarget target)
{
    targets().insert(mode, target);
}
ColumnChooserTarget ColumnChooserTargetFor(const QString &mode)
{
    // An unregistered mode gives a target whose functions are empty; calling one of those throws,
    // so test it first.
    return targets().value(mode);
}
bool OpenColumnChooser()
{
    return Commands::run(QStringLiteral("fToList"));
}

} // namespace ListWindow

namespace ModSql {

bool ShowRecords(const QString &source, const QString &title, const QVariantList &params)
{
    if (!ListWindow::installed())
        return false;
    try {
        // Thrown inside the try so that a missing database is reported like a failure to open the
        // records.
        if (!dbData)
            throw engine::EngineError(3420, QStringLiteral("对象无效或不再设置。"));
        RecordsetPtr rs = dbData->openPagedSnapshot(source, params);
        // Must come before the fill, or flags set for the previous recordset would hide fields of
        // this one.
        ResetHideField(rs->fieldCount());
        AbstractListWindow *w = ListWindow::Load();
        if (!w)
            return false;
        WaitCursor wait;
        w->setStitle(title);
        w->doFill(true, rs);
        w->showAndFocus();
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

} // namespace ModSql

namespace ListOutput {

namespace {
Hooks &hooks()
{
    static Hooks h;
    return h;
}
} // namespace

void setHooks(Hooks h)
{
    hooks() = std::move(h);
}

void PrintList(bool bShow, QTreeWidget *list, const QString &title)
{
    if (hooks().printList)
        hooks().printList(bShow, list, title);
}

void PrintRecord(bool bShow, engine::Recordset *rs, const QString &title)
{
    if (hooks().printRecord)
        hooks().printRecord(bShow, rs, title);
}

void PrintCollections(
    bool bShow, const QVariantList &headers, const QVariantList &cells, const QString &title, int kind)
{
    if (hooks().printCollections)
        hooks().printCollections(bShow, headers, cells, title, kind);
}

void ExportList(QTreeWidget *list, const QString &title)
{
    if (hooks().exportList)
        hooks().exportList(list, title);
}

} // namespace ListOutput
