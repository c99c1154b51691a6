#include "UserEntry.h"

#include "core/Money.h"
#include "engine/Database.h"

#include <QDate>
#include <QDateTime>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace subscribers {

EntryStatus StatusOf(const QVariant &billing, const QVariant &balance)
{
    if (billing.isNull() || !billing.isValid() || !billing.toBool())
        return { QStringLiteral("停"), QString(), 1, 1 };
    if (!balance.isNull() && balance.isValid()) {
        const Money m = Money::fromVariant(balance);
        if (m > Money())
            return { QStringLiteral("已"), QStringLiteral("已交费用户"), 3, 3 };
        if (m.isZero())
            return { QStringLiteral("未"), QStringLiteral("未交费用户"), 2, 4 };
    }
    return { QStringLiteral("欠"), QStringLiteral("欠费用户"), 2, 2 };
}

QString CellText(const QString &fieldName, int fieldType, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (fieldName == QStringLiteral("计费状态"))
        return value.toBool() ? QStringLiteral("计费中") : QStringLiteral("已报停");
    if (fieldType == engine::dbBoolean)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

QIcon StatusIcon(int index)
{
    static const QColor colours[] = { Qt::gray, QColor(200, 40, 40), QColor(40, 150, 60), QColor(220, 170, 30) };
    // Painted once for the process, not once for each entry of a page; never freed, so that no pixmap outlives the
    // application object.
    static auto *images = new std::array<QIcon, 4>;
    const int i = qBound(1, index, 4) - 1;
    QIcon &icon = (*images)[i];
    if (!icon.isNull())
        return icon;
    const QColor c = colours[i];
    for (int size : { 16, 32 }) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(c);
        p.setPen(c.darker());
        p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace subscribers
