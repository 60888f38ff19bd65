#include "data/expense_text_index.h"

#include "base/log.h"
#include "core/database/database.h"

#include <QStringList>

namespace quillet {

namespace {

const auto kInsertTrigger = QStringLiteral("expense_text_index_after_insert");
const auto kUpdateTrigger = QStringLiteral("expense_text_index_after_update");
const auto kDeleteTrigger = QStringLiteral("expense_text_index_after_delete");
// The suggestions read the live stores by prefix without regard to ASCII
// case (LIKE), group them exactly and keep the latest date of each: the
// NOCASE column serves the prefix, the plain one the grouping, the date the
// maximum, and the search needs no row of the table.
const auto kStoreIndex = QStringLiteral("idx_expenses_live_store");
const auto kStoreIndexSql = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS idx_expenses_live_store ON expenses (store COLLATE NOCASE, store, date) "
    "WHERE deleted_at IS NULL");

// The names are fixed above; nothing of the SQL comes from outside.
void dropTriggers(Database& database) {
    for (const QString& trigger : {kInsertTrigger, kUpdateTrigger, kDeleteTrigger})
        database.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
}

void createFullTextTable(Database& database) {
    const QString& table = ExpenseTextIndex::tableName();
    dropTriggers(database);
    database.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    // Trigrams of every character, folded as case-insensitive FTS5 folds.
    // Every expense is held, the soft-deleted too: a restore only clears
    // deleted_at, and the search reads the live rows through the table.
    database.exec(QStringLiteral("CREATE VIRTUAL TABLE ") + table +
                  QStringLiteral(" USING fts5(store, memo, tokenize = 'trigram')"));
    // The insert first removes an entry the id may have left (a REPLACE
    // deletes without the delete trigger unless recursive triggers are on).
    database.exec(QStringLiteral("CREATE TRIGGER ") + kInsertTrigger + QStringLiteral(" AFTER INSERT ON expenses BEGIN ") +
                  QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = new.id; ") +
                  QStringLiteral("INSERT INTO ") + table +
                  QStringLiteral(" (rowid, store, memo) VALUES (new.id, new.store, new.memo); END"));
    database.exec(QStringLiteral("CREATE TRIGGER ") + kUpdateTrigger +
                  QStringLiteral(" AFTER UPDATE OF id, store, memo ON expenses "
                                 "WHEN old.id IS NOT new.id OR old.store IS NOT new.store OR old.memo IS NOT new.memo BEGIN ") +
                  QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = old.id; ") +
                  QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = new.id; ") +
                  QStringLiteral("INSERT INTO ") + table +
                  QStringLiteral(" (rowid, store, memo) VALUES (new.id, new.store, new.memo); END"));
    database.exec(QStringLiteral("CREATE TRIGGER ") + kDeleteTrigger + QStringLiteral(" AFTER DELETE ON expenses BEGIN ") +
                  QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = old.id; END"));
    database.exec(QStringLiteral("INSERT INTO ") + table +
                  QStringLiteral(" (rowid, store, memo) SELECT id, store, memo FROM expenses"));
}

}  // namespace

const QString& ExpenseTextIndex::tableName() {
    static const QString name = QStringLiteral("expense_text_index");
    return name;
}

bool ExpenseTextIndex::fullTextAvailable(Database& database) {
    return database.queryValue(QStringLiteral("SELECT sqlite_compileoption_used('ENABLE_FTS5')")).toLongLong() == 1;
}

void ExpenseTextIndex::ensure(Database& database) {
    // One read at every start; the rest runs only on a file that lacks a part.
    QStringList present;
    for (const Row& row : database.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN (?, ?, ?, ?, ?)"),
                                         {tableName(), kInsertTrigger, kUpdateTrigger, kDeleteTrigger, kStoreIndex}))
        present << row.value(QStringLiteral("name")).toString();
    const bool textComplete = present.contains(tableName()) && present.contains(kInsertTrigger) &&
                              present.contains(kUpdateTrigger) && present.contains(kDeleteTrigger);
    const bool storeIndexPresent = present.contains(kStoreIndex);
    if (textComplete && storeIndexPresent) return;
    const bool buildText = !textComplete && fullTextAvailable(database);
    if (!textComplete && !buildText)
        log::warning(u"ExpenseTextIndex", QStringLiteral("SQLite without FTS5: the search reads without its index"));
    database.transaction(
        [&] {
            if (buildText) createFullTextTable(database);
            // A trigger whose table cannot be made would fail every write.
            else if (!textComplete) dropTriggers(database);
            if (!storeIndexPresent) database.exec(kStoreIndexSql);
        },
        Database::TransactionKind::Immediate);
}

}  // namespace quillet
