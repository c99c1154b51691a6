#include "DataGen.h"

#include "DataFileMaker.h"
#include "core/Settings.h"
#include "engine/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace bench {

namespace {

QString dataFolder()
{
    QString folder = qEnvironmentVariable("OSTRIVAN_BENCH_DATA");
    if (folder.isEmpty()) {
        const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        folder
            = cache.isEmpty() ? QStringLiteral("/var/tmp/ostrivan-bench") : cache + QStringLiteral("/ostrivan-bench");
    }
    QDir().mkpath(folder);
    return folder;
}

void fill(const QString &path, int subscribers, int chargesPerSubscriber)
{
    DataFileMaker::create(path);
    auto db = engine::Database::open(path, databasePassword());
    engine::Transaction tx(*db);
    const QDate start(2025, 1, 1);
    int receipt = 0;
    for (int i = 1; i <= subscribers; ++i) {
        const QString number = QString::number(i).rightJustified(7, QLatin1Char('0'));
        db->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 电话, 单位, 地址, 区域, 用户类型, 月租, 开通日期, "
                                   "终止日期, 计费状态, 当前余额, 滞纳金, 优惠金额) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0, 0)"),
                    {number, QStringLiteral("用户%1").arg(i), QStringLiteral("1380000%1").arg(i % 10000),
                     QStringLiteral("单位%1").arg(i % 500), QStringLiteral("幸福路%1号").arg(i), QStringLiteral("东区"),
                     QStringLiteral("家庭"), 30 + i % 50, start.addDays(i % 365), start.addMonths(12),
                     double(i % 200) - 50});
        for (int c = 0; c < chargesPerSubscriber; ++c) {
            ++receipt;
            db->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 收费方式, 操作员, "
                                       "备注) VALUES (?, ?, ?, 0, ?, '现金', '管理员', '')"),
                        {QString::number(receipt).rightJustified(8, QLatin1Char('0')), number, 30.0 * (c + 1),
                         start.addDays((i + c * 31) % 700)});
        }
    }
    tx.commit();
    db->close();
}

} // namespace

QString dataFileWith(int subscribers, int chargesPerSubscriber)
{
    static QHash<QString, QString> made;
    // The name changes with the generator or the maker's format, so that a stale file is never reused.
    const QString key
        = QStringLiteral("%1_%2_p%3_v2").arg(subscribers).arg(chargesPerSubscriber).arg(engine::kPageSize);
    if (made.contains(key))
        return made.value(key);
    const QString path = dataFolder() + QStringLiteral("/bench_%1.dat").arg(key);
    if (!QFile::exists(path)) {
        // Made under another name and renamed when whole: an interrupted run leaves no half file behind.
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        fill(partial, subscribers, chargesPerSubscriber);
        QFile::rename(partial, path);
    }
    made.insert(key, path);
    return path;
}

QString privateCopy(int subscribers)
{
    static QTemporaryDir dir(dataFolder() + QStringLiteral("/run-XXXXXX"));
    static QHash<int, QString> copies;
    if (!copies.contains(subscribers)) {
        const QString copy = dir.path() + QStringLiteral("/copy_%1.dat").arg(subscribers);
        QFile::copy(dataFileWith(subscribers), copy);
        copies.insert(subscribers, copy);
    }
    return copies.value(subscribers);
}

} // namespace bench
