/*
 * Records moves of an expense between ledgers, so that an interrupted one can be found again.
 * begin() stores an entry and answers its id, which markTargetWritten() and finish() take to
 * advance and then delete it; what pending() lists has not been finished. A preference flag beside
 * the table tells whether entries may exist: it is raised before an entry is inserted and lowered
 * once the table is empty.
 */
#include "features/expense/data/expense_ledger_move_journal.h"

#include "base/error.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "data/ledger_move_journal_tables.h"
#include "features/expense/domain/ledger_move_journal_columns.h"
#include "platform/prefs/preferences.h"

namespace quillet {

namespace {

const QString kMoveJournalTag = QStringLiteral("LedgerMove");

// Throws on NULL or another type, because toLongLong() would turn such a value into a 0 that looks
// like an id.
qint64 requiredInteger(const Row& row, const QString& column) {
    const QVariant value = row.value(column);
    if (value.isNull() || value.typeId() != QMetaType::LongLong) throw Error(QStringLiteral("ledger_move_journal: ") + column + QStringLiteral(" is not an integer"));
    return value.toLongLong();
}

}  // namespace

ExpenseLedgerMoveJournal::ExpenseLedgerMoveJournal(std::function<std::shared_ptr<Database>()> database,
                                                   std::shared_ptr<Preferences> preferences)
    : _database(std::move(database)), _preferences(std::move(preferences)) {}

void ExpenseLedgerMoveJournal::ensureTable(Database& database) {
    ensureExpenseLedgerMoveJournalTable(database);
}

// Uses the given provider when there is one, else the app's own database. A null connection
// becomes an Error, so callers can use the result unchecked.
std::shared_ptr<Database> ExpenseLedgerMoveJournal::database() const {
    std::shared_ptr<Database> db = _database ? _database() : ExpenseDatabase::instance().openDatabase();
    if (!db) throw Error(QStringLiteral("the local database is not open"));
    return db;
}

qint64 ExpenseLedgerMoveJournal::begin(const LedgerRef& source, qint64 sourceLocalId, const LedgerRef& target,
                                       const QString& targetCloudId) {
    const std::shared_ptr<Database> db = database();
    ensureTable(*db);
    // Raised before the insert: a stop between the two leaves a flag without an entry, not an
    // entry nobody looks for. A failed write is logged and the move goes on.
    if (_preferences && !_preferences->setBool(kHasPendingKey, true))
        log::warning(kMoveJournalTag, QStringLiteral("복구 게이트 플래그 기록 실패: ") + _preferences->filePath());
    return db->insert(QStringLiteral("ledger_move_journal"),
                      Row{{QStringLiteral("source_group_id"), journalGroupIdOf(source)},
                          {QStringLiteral("source_local_id"), sourceLocalId},
                          {QStringLiteral("target_group_id"), journalGroupIdOf(target)},
                          {QStringLiteral("target_cloud_id"), targetCloudId},
                          {QStringLiteral("stage"), kStagePreparing},
                          {QStringLiteral("created_at"), nowInstant().millisecondsSinceEpoch()}});
}

// Relies on begin() having created the table. An unknown id changes nothing.
void ExpenseLedgerMoveJournal::markTargetWritten(qint64 entryId) {
    database()->execute(QStringLiteral("UPDATE ledger_move_journal SET stage = ? WHERE id = ?"), {kStageTargetWritten, entryId});
}

void ExpenseLedgerMoveJournal::finish(qint64 entryId) {
    const std::shared_ptr<Database> db = database();
    db->execute(QStringLiteral("DELETE FROM ledger_move_journal WHERE id = ?"), {entryId});
    // The flag says whether a recovery may have work; it goes with the last entry.
    if (_preferences && !db->queryFirst(QStringLiteral("SELECT 1 FROM ledger_move_journal LIMIT 1"))) _preferences->setBool(kHasPendingKey, false);
}

// Lists the entries oldest first, creating the table if needed so that a first run gives an empty
// list. One row with a bad id column makes the whole call throw.
QList<LedgerMovePendingEntry> ExpenseLedgerMoveJournal::pending() {
    const std::shared_ptr<Database> db = database();
    ensureTable(*db);
    QList<LedgerMovePendingEntry> entries;
    for (const Row& row : db->query(QStringLiteral("SELECT * FROM ledger_move_journal ORDER BY id ASC"))) {
        LedgerMovePendingEntry entry;
        entry.id = requiredInteger(row, QStringLiteral("id"));
        entry.source = journalLedgerOf(row.value(QStringLiteral("source_group_id")));
        entry.sourceLocalId = requiredInteger(row, QStringLiteral("source_local_id"));
        entry.target = journalLedgerOf(row.value(QStringLiteral("target_group_id")));
        entry.targetCloudId = row.isNull(QStringLiteral("target_cloud_id")) ? QString() : row.value(QStringLiteral("target_cloud_id")).toString();
        // Unlike the ids, a creation time of another type is tolerated and leaves the entry's
        // default.
        const QVariant createdAt = row.value(QStringLiteral("created_at"));
        if (createdAt.typeId() == QMetaType::LongLong) entry.createdAt = Instant::fromMillisecondsSinceEpoch(createdAt.toLongLong());
        entries.append(entry);
    }
    return entries;
}

}  // namespace quillet
