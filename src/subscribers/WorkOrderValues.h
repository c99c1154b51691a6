#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the work-order window shows of the current order, as its boxes stand, for whoever prints it. The window
// fills one with fPaiGongDan::currentValues() (or the free function below when only the command is at hand).
struct WorkOrderValues
{
    QString businessType; // 业务类型 box: "开户", "迁户", "复机", "报停", "转户" or whatever the operator typed
    QString subscriberType; // 用户类型 box
    QString orderNumber; // 工单编号 box
    QString subscriberNumber; // lookup box txtLiuShuiHao (the subscriber's 编号)
    QString newSubscriberType; // 新用户类型 box
    QString name; // 名称 box
    QString unit; // 单位 of the shown order as stored with it (empty when Null or no order shown)
    QString ipAddress; // old-IP box
    QString contact; // 联系人 box
    QString phone; // 电话 box
    QString remark; // 备注 box
    QString address; // 地址 box
    QString newAddress; // 新地址 box
    QString newName; // 新名称 box
    QString newIpAddress; // 新IP地址 box
    QString newPhone; // 新电话 box
    QDate acceptanceDate; // 受理时间 picker
    QDate appointmentDate; // 预约时间 picker
};

namespace WorkOrder {
// The business types an order can be of, in the order the window lists them.
inline const QStringList &businessTypes()
{
    static const QStringList types { QStringLiteral("开户"), QStringLiteral("迁户"), QStringLiteral("复机"),
        QStringLiteral("报停"), QStringLiteral("转户") };
    return types;
}
// A move or a transfer: the order carries the subscriber's new name, type, address, IP and phone.
inline bool isMoveType(const QString &businessType)
{
    return businessType == QStringLiteral("迁户") || businessType == QStringLiteral("转户");
}
// The values of the order the open work-order window shows; a default (empty) struct when the window is not open.
WorkOrderValues currentValues();
} // namespace WorkOrder
