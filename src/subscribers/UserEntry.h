#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

// How one subscriber row shows in the subscriber list: its status mark and its cell texts.
namespace subscribers {

struct EntryStatus
{
    QString tag; // "停", "已", "未" or "欠"
    QString toolTip; // empty for a suspended subscriber
    int largeIcon = 1; // index into the image list, 1 to 4
    int smallIcon = 1;
};

// From 计费状态 and 当前余额, tested in this order: suspended (False or empty), balance above 0, equal to 0,
// anything else (below 0 or empty).
EntryStatus StatusOf(const QVariant &billing, const QVariant &balance);

// An empty field gives an empty cell; 计费状态 "计费中"/"已报停"; another Boolean "是"/"否"; the rest its text.
QString CellText(const QString &fieldName, int fieldType, const QVariant &value);

// The image list Img: 1 suspended, 2 in arrears, 3 paid, 4 unpaid.
QIcon StatusIcon(int index);

} // namespace subscribers
