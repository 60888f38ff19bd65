/*
 * Checks the import side of the income store: storing a batch, finding ids and possible
 * duplicates, and undoing an import. The tests go through the repository, or the data source for
 * the typed insert, and then read the tables with SQL. The queue of pending cloud deletes ties the
 * parts together, as storing an id drops its queued delete and undoing an import queues one. A
 * statement log shows how long id lists are split, and the push recorder shows that imports and
 * undos push nothing themselves.
 */
#include "income_store_test_env.h"

#include "data/expense_schema.h"
#include "support/statement_log.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Noon keeps the time well inside its day. February 2025 ends on the 28th, so d must lie between 1
// and 28.
qint64 day(int d) { return QDateTime(QDate(2025, 2, d), QTime(12, 0)).toMSecsSinceEpoch(); }

class IncomeImportTest : public IncomeStoreTest {
protected:
    // Creates the table first, as the insert needs it. The first test calls this twice, so
    // creating it again must do no harm.
    void queueDelete(const QString& cloudTable, const QString& cloudId) {
        ExpenseSchema::create(*database, ExpenseSchema::pendingDeletes());
        database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at) VALUES (?, ?, 1)", {cloudTable, cloudId});
    }
    // Counts rows marked deleted as well, so 0 means that they are physically gone.
    int incomeRows() { return database->queryValue("SELECT COUNT(*) FROM incomes").toInt(); }
    // Takes the number of placeholders for the length of the id list, which holds only while the
    // statement binds nothing else.
    static int inListSize(const QString& sql) { return int(sql.count('?')); }
};

TEST_F(IncomeImportTest, ABatchIsStoredWholeUnpushedOrRowByRow) {
    // The same id is queued for two tables, to show that the batch below clears only the entry of
    // its own table.
    queueDelete("sync_incomes", "again");
    queueDelete("sync_expenses", "again");
    // An income with an empty id is given one by the store. The ids come back in the order of the
    // batch, so "again" stays at index 1.
    const Result<IncomeBatchSaveReport> saved = repository.saveAllForImport({income("", day(1)), income("again", day(2)), income("", day(3))});
    ASSERT_TRUE(saved.isSuccess());
    ASSERT_EQ(saved.value().savedIds.size(), 3);
    EXPECT_EQ(saved.value().savedIds[1], "again");
    EXPECT_TRUE(saved.value().failedIndexes.isEmpty());
    for (const QString& id : saved.value().savedIds) {
        const Row row = stored(id);
        EXPECT_EQ(row.value("cloud_id").toString(), id);
        EXPECT_EQ(row.value("is_dirty").toInt(), 1);
        EXPECT_EQ(row.value("created_at").toString(), now);
    }
    EXPECT_TRUE(push.pushes.empty());
    // The queued delete of the id stored again is dropped; another table's stays.
    EXPECT_EQ(queuedDeletes("sync_incomes"), 0);
    EXPECT_EQ(queuedDeletes("sync_expenses"), 1);

    // A batch refused whole is stored again row by row: only the clash fails.
    const Result<IncomeBatchSaveReport> clash = repository.saveAllForImport({income("new-1", day(4)), income("again", day(5)), income("new-2", day(6))});
    ASSERT_TRUE(clash.isSuccess());
    // "again" is already in the table from the first batch. Its index 1 is reported as failed and
    // its id is left out of savedIds, so later ids move up and no longer line up with the input.
    EXPECT_EQ(clash.value().savedIds, (QStringList{"new-1", "new-2"}));
    EXPECT_EQ(clash.value().failedIndexes, (QSet<int>{1}));
    // Three rows of the first batch and two of the second.
    EXPECT_EQ(incomeRows(), 5);
}

// The import's insert binds each value by type from the record; what it
// stores must be what the row map of the record stores, value and type.
TEST_F(IncomeImportTest, TheTypedInsertStoresWhatTheRowMapStores) {
    QList<Income> records{income("typed-0", day(1))};
    // 0.1 + 0.2 is not exactly 0.3 as a double, so a value that lost digits on its way through
    // text would be noticed.
    Income full = income("typed-1", day(2), QString::fromUtf8("회사 会社 ☕"), 0.1 + 0.2);
    full.memo = QString::fromUtf8("메모\nメモ");
    full.isFixedIncome = true;
    full.fixedIncomeId = "fixed-1";
    // Set to show that it is not used: both ways of storing are expected to stamp the present
    // time.
    full.createdAt = Instant::parse(u"2020-01-01T00:00:00.000");
    records << full;
    // One millisecond before the epoch and a negative amount, to cover values below zero.
    Income bare = income("typed-2", -1, "", -5);
    bare.categoryId.reset();
    bare.source = QString();  // present but null: NULL
    bare.memo = "";
    records << bare;

    ASSERT_EQ(source.insertAll(records), idsOf(records));
    for (const Income& record : records) {
        // Stores the same record a second time under another id. The columns set by hand are those
        // the typed insert fills in itself.
        Row map = record.toMap();
        const QString mapId = "map-" + record.id;
        map.set("id", mapId);
        map.set("created_at", now);
        map.set("updated_at", now);
        map.set("cloud_id", mapId);
        map.set("is_dirty", 1);
        database->insert("incomes", map);
        // Adds each column's SQLite storage type to the row, because an integer and a real can
        // compare equal as values. The two ids are taken out, as they differ by design.
        const auto withTypes = [&](const QString& id) {
            Row row = stored(id);
            row.remove("id");
            row.remove("cloud_id");
            // A copy of the names, since the loop appends columns to the very row they come from.
            const QStringList columns = row.columns();
            for (const QString& column : columns)
                row.append("typeof " + column, database->queryValue("SELECT typeof(" + column + ") FROM incomes WHERE id = ?", {id}));
            return row;
        };
        EXPECT_EQ(withTypes(record.id), withTypes(mapId)) << record.id.toStdString();
        EXPECT_EQ(stored(record.id).value("cloud_id").toString(), record.id);
    }
}

TEST_F(IncomeImportTest, IdListsAreSentInChunksOfFiveHundred) {
    QList<Income> incomes;
    QStringList ids;
    // 1201 ids make two full chunks and a rest: 500, 500 and 201.
    for (int i = 0; i < 1201; ++i) {
        ids << QString("imp-%1").arg(i);
        // The remainder keeps the day between 1 and 28.
        incomes << income(ids.last(), day(1 + i % 28));
    }
    {
        // The block ends this log before the next one starts, so that each sees only the
        // statements of its own step.
        StatementLog log(*database);
        ASSERT_EQ(repository.saveAllForImport(incomes).value().savedIds.size(), 1201);
        const QStringList dropped = log.startingWith("DELETE FROM pending_deletes");
        ASSERT_EQ(dropped.size(), 3);
        EXPECT_EQ(inListSize(dropped[0]), 500);
        EXPECT_EQ(inListSize(dropped[2]), 201);
    }
    database->execute("UPDATE incomes SET deleted_at = 'x' WHERE id = 'imp-7'");
    {
        StatementLog log(*database);
        // The unknown id is sent too, which makes the last chunk 202, but it is not among the
        // results. "imp-7" is, although it is marked deleted: an id in use stays taken.
        const QSet<QString> existing = repository.getExistingIdsForImport(ids + QStringList{"unknown"}).value();
        EXPECT_EQ(existing.size(), 1201);
        EXPECT_TRUE(existing.contains("imp-7"));
        const QStringList reads = log.startingWith("SELECT id FROM incomes WHERE id IN");
        ASSERT_EQ(reads.size(), 3);
        EXPECT_EQ(inListSize(reads[2]), 202);
    }
    StatementLog log(*database);
    // Undo removes the rows for good, the one marked deleted included.
    EXPECT_EQ(repository.deleteAllForImportUndo(ids).value(), 1201);
    const QStringList deletes = log.startingWith("DELETE FROM incomes");
    ASSERT_EQ(deletes.size(), 3);
    EXPECT_EQ(inListSize(deletes[0]), 500);
    EXPECT_EQ(inListSize(deletes[1]), 500);
    EXPECT_EQ(inListSize(deletes[2]), 201);
    EXPECT_EQ(incomeRows(), 0);
}

TEST_F(IncomeImportTest, DedupRowsMatchTheSourcesWithTheEmptyTextForNoSourceInAHalfOpenRange) {
    Income withoutSource = income("none", day(2));
    withoutSource.source = std::nullopt;
    ASSERT_TRUE(repository.saveAllForImport({income("word", day(1), "Rent"), withoutSource, income("blank", day(3), ""),
                                             income("other", day(4), "Other"), income("at-end", day(10), "Rent")})
                    .isSuccess());
    // Marks the row deleted; the lookup must still return it, with the flag set, so that the
    // import can recognise it.
    ASSERT_TRUE(repository.remove("word").isSuccess());

    // The empty text finds both the income without a source and the one with an empty source.
    // "other" has a source not asked for, and "at-end" lies exactly on the end, which is excluded.
    const Result<QList<IncomeImportDedupRow>> rows = repository.getContentRowsForImportDedup(day(1), {"Rent", "", "Rent"}, day(10));
    ASSERT_TRUE(rows.isSuccess()) << rows.message().toStdString();
    QMap<QString, IncomeImportDedupRow> byId;
    for (const IncomeImportDedupRow& row : rows.value()) byId.insert(row.id, row);
    // QMap sorts its keys, so the order of the result rows does not matter here.
    EXPECT_EQ(byId.keys(), (QStringList{"blank", "none", "word"}));
    EXPECT_TRUE(byId["word"].deleted);
    EXPECT_FALSE(byId["none"].deleted);
    EXPECT_EQ(byId["none"].source, std::nullopt);
    EXPECT_EQ(byId["word"].amount, 3000000.0);
    EXPECT_EQ(byId["word"].date, day(1));
    // With no sources asked for there are no rows, not all rows of the range.
    EXPECT_TRUE(repository.getContentRowsForImportDedup(day(1), {}, day(10)).value().isEmpty());
    // Only rows of the amounts asked for.
    const auto none = [](double) { return false; };
    EXPECT_TRUE(repository.getContentRowsOfAmountsForImportDedup(day(1), {"Rent", ""}, day(10), none).value().isEmpty());
    const auto theWordsAmount = [&](double amount) { return amount == byId["word"].amount; };
    EXPECT_FALSE(repository.getContentRowsOfAmountsForImportDedup(day(1), {"Rent"}, day(10), theWordsAmount).value().isEmpty());
}

TEST_F(IncomeImportTest, UndoQueuesCloudDeletesForRowsTheBackendMayHold) {
    ASSERT_TRUE(repository.saveAllForImport({income("synced", day(1)), income("dirty", day(2)), income("edited", day(3)),
                                             income("queued", day(4))})
                    .isSuccess());
    // Stands in for a finished sync; "dirty" keeps the mark it got from the import.
    database->execute("UPDATE incomes SET is_dirty = 0 WHERE id IN ('synced', 'edited', 'queued')");
    // Pushed, then edited: dirty again, and the backend holds the earlier state.
    clock.setNow(QDateTime(QDate(2025, 3, 11), QTime(8, 0)));
    ASSERT_TRUE(repository.update(income("edited", day(3), "Edited")).isSuccess());
    // An entry with four retries behind it, to see whether undo leaves existing entries alone.
    database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at, retry_count) VALUES ('sync_incomes', 'queued', 1, 4)");

    // Four rows are removed; the unknown id is not counted.
    EXPECT_EQ(repository.deleteAllForImportUndo({"synced", "dirty", "edited", "queued", "unknown"}).value(), 4);
    EXPECT_EQ(incomeRows(), 0);
    QStringList queued;
    for (const Row& row : database->query("SELECT cloud_id FROM pending_deletes WHERE cloud_table = 'sync_incomes' ORDER BY cloud_id"))
        queued << row.value("cloud_id").toString();
    // The never-pushed row too: its push may have landed without an answer.
    EXPECT_EQ(queued, (QStringList{"dirty", "edited", "queued", "synced"}));
    // Still 4, so the existing entry was kept and not replaced by a new one.
    EXPECT_EQ(database->queryValue("SELECT retry_count FROM pending_deletes WHERE cloud_id = 'queued'").toInt(), 4);
    EXPECT_EQ(database->queryValue("SELECT created_at FROM pending_deletes WHERE cloud_id = 'synced'").toLongLong(),
              clock.nowMillisecondsSinceEpoch());
    // Only the edit pushed; the sync sends the queued deletes.
    EXPECT_EQ(push.rowPushes(), 1);
    EXPECT_EQ(push.deletePushes(), 0);
}

// With an empty list no statement at all may run, rather than one with an empty id list.
TEST_F(IncomeImportTest, AnEmptyUndoOrLookupOpensNothing) {
    StatementLog log(*database);
    EXPECT_EQ(repository.deleteAllForImportUndo({}).value(), 0);
    EXPECT_TRUE(repository.getExistingIdsForImport({}).value().isEmpty());
    EXPECT_TRUE(log.statements().isEmpty()) << log.statements().join("; ").toStdString();
}

}  // namespace
}  // namespace quillet::test
