#include "subscribers/fUser.h"
#include "FakeListWindow.h"
#include "desktop/Commands.h"
#include "engine/Connection.h"

#include <QPointer>
#include <QTreeWidget>
#include <sqlcipher/sqlite3.h>

namespace {

// The statements that read the register's row keys, and the keys they gave, as the engine runs them.
class KeyReads
{
public:
    explicit KeyReads(sqlite3 *db) : m_db(db)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &KeyReads::traced, this);
    }
    ~KeyReads() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int statements = 0;
    int keys = 0;

private:
    static int traced(unsigned type, void *self, void *statement, void *)
    {
        auto *reads = static_cast<KeyReads *>(self);
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        // A statement that gives nothing but the keys of the register's rows.
        if (!sql || !QByteArray(sql).startsWith("SELECT rowid FROM ") || !QByteArray(sql).contains("用户资料"))
            return 0;
        if (type == SQLITE_TRACE_STMT)
            ++reads->statements;
        else
            ++reads->keys;
        return 0;
    }
    sqlite3 *m_db;
};

class ListKeyChunksTest : public ListWindowFixture
{
protected:
    void TearDown() override
    {
        delete form;
        Commands::clear();
        ListWindowFixture::TearDown();
    }
    QPointer<fUser> form;
};

// The subscriber list reads the register's keys only as far as it pages: a few for the first page, then in
// chunks that grow, so that a walk over 100,000 rows costs a handful of queries rather than hundreds.
TEST_F(ListKeyChunksTest, TheKeysAreReadInGrowingChunksAsTheListGoesOn)
{
    const int rows = 100000;
    addMany(rows);
    KeyReads reads(dbData->connection()->db);
    form = new fUser;
    form->Form_Load();
    ASSERT_EQ(form->Lvw->topLevelItemCount(), 100);
    EXPECT_LE(reads.statements, 1) << "the first page";
    EXPECT_GE(reads.keys, 100);
    EXPECT_LE(reads.keys, 1000) << "the first page read far more keys than it shows";

    // On to the last row, as paging on does.
    int walked = form->rUser->absolutePosition();
    while (!form->rUser->eof()) {
        form->rUser->moveNext();
        ++walked;
    }
    EXPECT_EQ(walked, rows);
    EXPECT_EQ(reads.keys, rows) << "every key read once";
    EXPECT_LE(reads.statements, 8) << "the chunks did not grow";
}

} // namespace
