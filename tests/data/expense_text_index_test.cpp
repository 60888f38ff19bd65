// The trigram table of the expense search follows every write of `expenses`.
#include "core/database/database.h"
#include "data/expense_database.h"
#include "data/expense_text_index.h"
#include "data/schema_migration.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Each test compares two dumps that must be the same list, expenses() and entries(), so a missing,
// extra or stale entry shows up as a differing line. The rowid of an entry has to equal the id of
// its expense for the two to match.
class ExpenseTextIndexTest : public ::testing::Test {
protected:
    void SetUp() override { database = awaitTask(ExpenseDatabase::instance().database()); }

    // An empty cloudId is stored as NULL, not as ''. The ON CONFLICT step below relies on a unique
    // index over cloud_id, and two rows holding '' would collide on it.
    qint64 insertExpense(const QString& store, const QVariant& memo, const QString& cloudId = {}) {
        return database->insert("expenses", Row{{"store", store},
                                                {"amount", 1000.0},
                                                {"categoryId", "food"},
                                                {"date", qint64(1735689600000)},
                                                {"memo", memo},
                                                {"cloud_id", cloudId.isEmpty() ? QVariant() : QVariant(cloudId)}});
    }
    // "id|store|memo" of every expense, and of every entry of the table.
    QStringList rowsOf(const QString& sql) {
        QStringList lines;
        for (const Row& row : database->query(sql)) {
            QStringList values;
            // NULL gets its own marker, so an entry that holds '' where the expense has a NULL
            // memo counts as a difference.
            for (const QVariant& value : row.values()) values << (value.isNull() ? QString("<null>") : value.toString());
            lines << values.join('|');
        }
        return lines;
    }
    QStringList expenses() { return rowsOf("SELECT id, store, memo FROM expenses ORDER BY id"); }
    QStringList entries() { return rowsOf("SELECT rowid, store, memo FROM expense_text_index ORDER BY rowid"); }
    // FTS5's own check of its index against the text it holds.
    void expectIntact() { database->exec("INSERT INTO expense_text_index (expense_text_index) VALUES ('integrity-check')"); }

    // Declared before the handle, so it is built before SetUp() opens the database and destroyed
    // only after the handle is released.
    DatabaseTestEnv env;
    std::shared_ptr<Database> database;
};

TEST_F(ExpenseTextIndexTest, EveryWriteOfTheTableKeepsIt) {
    struct Step {
        const char* what;
        std::function<void()> write;
    };
    qint64 first = 0, second = 0;
    // The steps share one database and run in order, each on the rows the last one left. The
    // lambdas capture first and second by reference because the first two steps fill them in,
    // after this array is built. "Shop 1%" later matches Shop 1 and Shop 10 to 19, so 11 of the 50
    // rows go.
    const Step steps[] = {
        {"insert", [&] { first = insertExpense("Starbucks", "iced coffee"); }},
        {"insert without memo", [&] { second = insertExpense("이마트", QVariant(), "cloud-2"); }},
        {"insert of many in one transaction",
         [&] { database->transaction([&] { for (int i = 0; i < 50; ++i) insertExpense(QString("Shop %1").arg(i), "memo"); }); }},
        {"store changed", [&] { database->execute("UPDATE expenses SET store = 'Blue Bottle' WHERE id = ?", {first}); }},
        {"memo set", [&] { database->execute("UPDATE expenses SET memo = '生日' WHERE id = ?", {second}); }},
        {"memo cleared", [&] { database->execute("UPDATE expenses SET memo = NULL WHERE id = ?", {first}); }},
        {"other columns only", [&] { database->execute("UPDATE expenses SET amount = 5, is_dirty = 1"); }},
        {"whole row written again", [&] { database->execute("UPDATE expenses SET store = store, memo = memo"); }},
        {"soft delete", [&] { database->execute("UPDATE expenses SET deleted_at = '2025-01-01T00:00:00.000' WHERE id = ?", {first}); }},
        {"restore", [&] { database->execute("UPDATE expenses SET deleted_at = NULL WHERE id = ?", {first}); }},
        {"id changed", [&] { database->execute("UPDATE expenses SET id = 9000 WHERE id = ?", {first}); }},
        {"replaced by id",
         [&] {
             // Id 9000 is taken by the row the previous step moved there, so this removes one row
             // and adds another. SQLite fires delete triggers for a row removed by REPLACE only
             // when recursive_triggers is on, which makes this the write most likely to leave an
             // old entry behind.
             database->execute("INSERT OR REPLACE INTO expenses (id, store, amount, categoryId, date, memo) "
                               "VALUES (9000, 'Replaced', 1, 'food', 1, 'new memo')");
         }},
        {"pull insert skipped on its cloud id",
         [&] {
             // 'cloud-2' belongs to the second row, so nothing is inserted and no entry may
             // appear. The WHERE repeats the condition of the partial index, without which SQLite
             // would not accept it as the conflict target.
             database->execute("INSERT INTO expenses (store, amount, categoryId, date, cloud_id) VALUES ('Dup', 1, 'food', 1, "
                               "'cloud-2') ON CONFLICT (cloud_id) WHERE cloud_id IS NOT NULL DO NOTHING");
         }},
        {"hard delete", [&] { database->execute("DELETE FROM expenses WHERE id = ?", {second}); }},
        {"bulk delete", [&] { database->execute("DELETE FROM expenses WHERE store LIKE 'Shop 1%'"); }},
        {"rolled back", [&] {
             // The throw has to leave transaction() for the rollback to be tested, and the catch
             // keeps it from ending the test. The entry must vanish together with its row.
             try {
                 database->transaction([&] {
                     insertExpense("Never", "kept");
                     throw std::runtime_error("abandoned");
                 });
             } catch (const std::exception&) {
             }
         }},
    };
    for (const Step& step : steps) {
        step.write();
        // Comparing rows covers only the stored text. The integrity check after it covers the
        // trigrams built from that text, which could be wrong while both lists agree.
        EXPECT_EQ(entries(), expenses()) << step.what;
        expectIntact();
    }
    awaitTask(ExpenseDatabase::instance().clearUserData());
    EXPECT_TRUE(entries().isEmpty());
    expectIntact();
}

TEST_F(ExpenseTextIndexTest, AFileWithoutItGetsItFilledFromItsRows) {
    // Odd rows get a memo and even rows NULL, so the fill has to cope with both.
    for (int i = 0; i < 20; ++i) insertExpense(QString("Store %1").arg(i), i % 2 ? QVariant("memo") : QVariant());
    // The triggers go along with the table, since one left behind would make the next insert fail
    // on the missing table.
    for (const char* drop : {"DROP TRIGGER expense_text_index_after_insert", "DROP TRIGGER expense_text_index_after_update",
                             "DROP TRIGGER expense_text_index_after_delete", "DROP TABLE expense_text_index",
                             "DROP INDEX idx_expenses_live_store"})
        database->exec(drop);
    insertExpense("Written by an older build", "before the upgrade");

    SchemaMigration::run(*database);
    EXPECT_EQ(entries(), expenses());
    EXPECT_TRUE(database->indexExists("idx_expenses_live_store"));
    expectIntact();
    // The fill alone would satisfy the checks above. This insert shows that the triggers are back
    // as well.
    insertExpense("After", QVariant());
    EXPECT_EQ(entries(), expenses());
}

TEST_F(ExpenseTextIndexTest, AFileThatLostATriggerIsRebuilt) {
    insertExpense("Kept", "by the triggers");
    database->exec("DROP TRIGGER expense_text_index_after_update");
    const qint64 id = insertExpense("Old", "text");
    database->execute("UPDATE expenses SET store = 'Changed unseen' WHERE id = ?", {id});
    // Proves that the entry really is stale, or the comparison after ensure() would hold even if
    // it did nothing.
    EXPECT_NE(entries(), expenses());

    ExpenseTextIndex::ensure(*database);
    EXPECT_EQ(entries(), expenses());
    expectIntact();
}

TEST_F(ExpenseTextIndexTest, ACompleteFileIsLeftAlone) {
    insertExpense("One", "two");
    // SQLite raises this number on every schema change, so dropping and creating the table or a
    // trigger again would show here even if the result looked the same.
    const qint64 before = database->queryValue("PRAGMA schema_version").toLongLong();
    ExpenseTextIndex::ensure(*database);
    EXPECT_EQ(database->queryValue("PRAGMA schema_version").toLongLong(), before);
    EXPECT_EQ(entries(), expenses());
}

}  // namespace
}  // namespace quillet::test
