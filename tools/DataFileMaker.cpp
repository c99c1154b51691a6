/*
 * Builds a new encrypted data file in two stages. SQLCipher is first used directly to create a
 * file that holds no tables but already has its key and page size. The engine then opens that file
 * and, in one transaction, runs the schema and inserts the first rows: the System row, the fee
 * types, the optional subscriber types and the administrator. Failures reach the caller as engine
 * errors.
 */
#include "DataFileMaker.h"

#include "core/Globals.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QDate>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

namespace DataFileMaker {

namespace {

// Text compares without regard to letter case, as counter staff have always searched.
const char *const kSchema = R"SQL(
CREATE TABLE "System" (
    "Month" INTEGER,
    "Date" DATETIME,
    "Star" BOOLEAN NOT NULL DEFAULT 0,
    "liushuihao" INTEGER NOT NULL DEFAULT 0
    %VER%
);
CREATE TABLE "SysUser" (
    "Name" TEXT(50) COLLATE NOCASE,
    "PWD" TEXT(255),
    "用户管理" BOOLEAN NOT NULL DEFAULT 0,
    "系统设置" BOOLEAN NOT NULL DEFAULT 0,
    "收费管理" BOOLEAN NOT NULL DEFAULT 0,
    "打印权限" BOOLEAN NOT NULL DEFAULT 0,
    "账务辅助" BOOLEAN NOT NULL DEFAULT 0,
    "修改数据" BOOLEAN NOT NULL DEFAULT 0,
    "月扣余额" BOOLEAN NOT NULL DEFAULT 0,
    "资料录入" BOOLEAN NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX "SysUser.Name" ON "SysUser" ("Name");
CREATE TABLE "上机日志" (
    "操作员" TEXT(50) COLLATE NOCASE,
    "操作" TEXT(255) COLLATE NOCASE,
    "是否完成" BOOLEAN NOT NULL DEFAULT 0,
    "时间" DATETIME
);
CREATE TABLE "PrintSetup" (
    "Title" TEXT(255) COLLATE NOCASE,
    "Setup" MEMO
);
CREATE UNIQUE INDEX "PrintSetup.Title" ON "PrintSetup" ("Title");
CREATE TABLE "用户资料" (
    "编号" TEXT(50) COLLATE NOCASE,
    "名称" TEXT(100) COLLATE NOCASE,
    "电话" TEXT(50) COLLATE NOCASE,
    "单位" TEXT(100) COLLATE NOCASE,
    "地址" TEXT(255) COLLATE NOCASE,
    "身份证" TEXT(50) COLLATE NOCASE,
    "区域" TEXT(50) COLLATE NOCASE,
    "用户类型" TEXT(50) COLLATE NOCASE,
    "IP地址" TEXT(50) COLLATE NOCASE,
    "优惠金额" DOUBLE DEFAULT 0,
    "初装费" DOUBLE DEFAULT 0,
    "月租" DOUBLE DEFAULT 0,
    "开通日期" DATETIME,
    "终止日期" DATETIME,
    "销售人员" TEXT(50) COLLATE NOCASE,
    "计费状态" BOOLEAN NOT NULL DEFAULT 0,
    "备注" TEXT(255) COLLATE NOCASE,
    "当前余额" DOUBLE DEFAULT 0,
    "滞纳金" DOUBLE DEFAULT 0,
    "其它资料" MEMO COLLATE NOCASE
);
CREATE UNIQUE INDEX "用户资料.编号" ON "用户资料" ("编号");
CREATE INDEX "用户资料.名称" ON "用户资料" ("名称");
CREATE TABLE "工程申请" (
    "工单编号" TEXT(50) COLLATE NOCASE,
    "编号" TEXT(50) COLLATE NOCASE,
    "业务类型" TEXT(50) COLLATE NOCASE,
    "名称" TEXT(100) COLLATE NOCASE,
    "单位" TEXT(100) COLLATE NOCASE,
    %ORDERTYPE%
    "地址" TEXT(255) COLLATE NOCASE,
    "IP地址" TEXT(50) COLLATE NOCASE,
    "电话" TEXT(50) COLLATE NOCASE,
    "联系人" TEXT(50) COLLATE NOCASE,
    "新名称" TEXT(100) COLLATE NOCASE,
    %NEWORDERTYPE%
    "新地址" TEXT(255) COLLATE NOCASE,
    "新IP地址" TEXT(50) COLLATE NOCASE,
    "新电话" TEXT(50) COLLATE NOCASE,
    "受理时间" DATETIME,
    "预约时间" DATETIME,
    "备注" TEXT(255) COLLATE NOCASE
);
CREATE UNIQUE INDEX "工程申请.工单编号" ON "工程申请" ("工单编号");
CREATE INDEX "工程申请.编号" ON "工程申请" ("编号");
CREATE TABLE "收费类型" (
    "类型名称" TEXT(50) COLLATE NOCASE,
    "收费金额" DOUBLE DEFAULT 0,
    "说明" TEXT(255) COLLATE NOCASE,
    "备注" TEXT(255) COLLATE NOCASE
);
CREATE UNIQUE INDEX "收费类型.类型名称" ON "收费类型" ("类型名称");
CREATE TABLE "区域" ("区域" TEXT(50) COLLATE NOCASE);
CREATE TABLE "用户类型" ("用户类型" TEXT(50) COLLATE NOCASE);
CREATE TABLE "销售人员" ("Name" TEXT(50) COLLATE NOCASE);
CREATE TABLE "收费资料" (
    "收费编号" TEXT(50) COLLATE NOCASE,
    "编号" TEXT(50) COLLATE NOCASE,
    "实缴合计" DOUBLE DEFAULT 0,
    "优惠金额" DOUBLE DEFAULT 0,
    "收费日期" DATETIME,
    "收费方式" TEXT(50) COLLATE NOCASE,
    "操作员" TEXT(50) COLLATE NOCASE,
    "备注" TEXT(255) COLLATE NOCASE
);
CREATE UNIQUE INDEX "收费资料.收费编号" ON "收费资料" ("收费编号");
CREATE INDEX "收费资料.编号" ON "收费资料" ("编号");
CREATE INDEX "收费资料.收费日期" ON "收费资料" ("收费日期");
)SQL";

// Fills the three placeholders, or blanks them for a legacy file. Each replacement brings its own
// comma: %VER% follows the last column, so its comma leads, while the other two stand before
// another column, so theirs trails. The blanked text is valid SQL either way.
QString schemaText(bool legacy)
{
    QString s = QString::fromUtf8(kSchema);
    s.replace(QLatin1String("%VER%"), legacy ? QString() : QStringLiteral(",\"Ver\" TEXT(35) COLLATE NOCASE"));
    s.replace(QLatin1String("%ORDERTYPE%"), legacy ? QString() : QStringLiteral("\"用户类型\" TEXT(35) COLLATE NOCASE,"));
    s.replace(QLatin1String("%NEWORDERTYPE%"),
              legacy ? QString() : QStringLiteral("\"新用户类型\" TEXT(35) COLLATE NOCASE,"));
    return s;
}

// The engine never creates a file; only this maker does, through SQLCipher directly.
void createEmptyEncrypted(const QString &path, const QString &password, int pageSize)
{
    sqlite3 *db = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    // SQLITE_OPEN_CREATE would also open an existing file, so create() checks for one beforehand.
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray key = password.toUtf8();
        // The key must be set before anything touches the file, and the page size after the key
        // but before the first read or write.
        sqlite3_key(db, key.constData(), int(key.size()));
        const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
        rc = sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
        // SQLite writes nothing to a new file until something changes. Creating and dropping a
        // table forces the encrypted first page out, with the key and page size in effect, and
        // leaves the schema empty.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(
                db, "CREATE TABLE ostrivan_init(x); DROP TABLE ostrivan_init;", nullptr, nullptr, nullptr);
    }
    // The message belongs to the connection, so it is copied before the close. A failed open can
    // still return a handle, which has to be closed too.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        engine::raise(engine::ErrGeneral, message);
}

} // namespace

QStringList starterSubscriberTypes()
{
    return {QStringLiteral("家庭"), QStringLiteral("单位"), QStringLiteral("商铺")};
}

void create(const QString &path, const Options &options)
{
    if (QFileInfo::exists(path))
        engine::raise(engine::ErrTargetExists, path);
    const QString password = options.password.isEmpty() ? databasePassword() : options.password;
    const QString initial = options.initialPassword.isEmpty() ? initialPassword() : options.initialPassword;
    // A page size of 0 or less means the engine's own, while 1024 gives a file like the older
    // ones. The open below is told only the password, not the page size.
    createEmptyEncrypted(path, password, options.pageSize > 0 ? options.pageSize : engine::kPageSize);
    auto db = engine::Database::open(path, password);
    engine::Transaction tx(*db);
    // The schema is cut at every semicolon, so none may appear inside a name, a default or a
    // comment in kSchema. The newline after the last one forms a piece that is not empty, which
    // SkipEmptyParts keeps and the trimmed() test drops.
    for (const QString &statement : schemaText(options.legacy).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            db->execute(statement);
    // A legacy System table has no Ver column, so its INSERT must not name one.
    if (options.legacy)
        db->execute(QStringLiteral("INSERT INTO System (Star, liushuihao) VALUES (0, 0)"));
    else
        db->execute(QStringLiteral("INSERT INTO System (Star, liushuihao, Ver) VALUES (0, 0, ?)"),
                    {QStringLiteral("2.3")});
    // The fees start at 0, with a single space, not NULL, in both text columns.
    for (const QString &fee : {QStringLiteral("迁移费"), QStringLiteral("转户费"), QStringLiteral("报停费")})
        db->execute(QStringLiteral("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES (?, 0, ' ', ' ')"), {fee});
    if (options.starterLists)
        for (const QString &type : starterSubscriberTypes())
            db->execute(QStringLiteral("INSERT INTO 用户类型 (用户类型) VALUES (?)"), {type});
    // The eight columns after PWD are the rights, all granted. PWD receives the result of
    // storedPassword(), not the initial password itself. A right added to SysUser in the schema
    // defaults to 0, so it must be added here as well for the administrator to have it.
    db->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD, 用户管理, 系统设置, 收费管理, 打印权限, 账务辅助, 修改数据, "
                               "月扣余额, 资料录入) VALUES (?, ?, 1, 1, 1, 1, 1, 1, 1, 1)"),
                {kAdministrator, storedPassword(initial)});
    // tx is still in scope when db is closed, so the commit has to come before the close.
    tx.commit();
    db->close();
}

} // namespace DataFileMaker
