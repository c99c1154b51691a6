#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace engine {
class Recordset;
}

namespace report {

// The page setup the list printer keeps per title in table PrintSetup (fields Title and Setup). Setup holds
// key=value lines, lengths in millimetres, numbers in the C locale:
//   orientation=portrait|landscape
//   paper=<page size key, e.g. A4, Letter, or Custom>
//   width=<mm>   height=<mm>            (portrait size of the paper)
//   left=<mm> top=<mm> right=<mm> bottom=<mm>
// Unknown keys are ignored and a missing or unreadable value keeps its default, so older or hand-edited setups
// still load.
struct PageSettings
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF marginsMm = QMarginsF(15, 15, 15, 15);

    QString toText() const;
    static PageSettings fromText(const QString &text);

    QPageLayout toLayout() const;
    static PageSettings fromLayout(const QPageLayout &layout);

    bool operator==(const PageSettings &other) const;
    bool operator!=(const PageSettings &other) const { return !(*this == other); }
};

// Reads the setup stored under title from a dynaset on PrintSetup; false (and settings untouched) when there is
// none. Engine errors pass to the caller.
bool loadPageSettings(engine::Recordset &setups, const QString &title, PageSettings *settings);
// Stores the setup under title, adding the row when there is none.
void savePageSettings(engine::Recordset &setups, const QString &title, const PageSettings &settings);

} // namespace report
