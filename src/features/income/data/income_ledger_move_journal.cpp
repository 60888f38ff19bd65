/*
 * Keeps one table row per unsettled move, plus a preference flag telling that rows may exist.
 * begin adds the row, markTargetWritten advances its stage and finish deletes it, all tied
 * together by the id that begin returns; pending turns leftover rows back into sources and
 * targets. The flag is set before a row is inserted and cleared only after the last one is
 * deleted, so an interruption between the two steps leaves a flag without rows, not rows without a
 * flag.
 */
#include "features/income/data/income_ledger_move_journal.h"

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

const QString kIncomeJournalTag = QStringLiteral("IncomeMove");

}  // namespace

IncomeLedgerMoveJournal::IncomeLedgerMoveJournal(std::function<std::shared_ptr<Database>()> database,
                                                 std::shared_ptr<Preferences> preferences)
    : _database(std::move(database)), _preferences(std::move(preferences)) {}

void IncomeLedgerMoveJournal::ensureTable(Database& database) {
    ensureIncomeLedgerMoveJournalTable(database);
}

// The connection is looked up on each call and not stored; an empty function falls back to the one
// ExpenseDatabase holds. A null connection throws, so callers can dereference the result without a
// check.
std::shared_ptr<Database> IncomeLedgerMoveJournal::database() const {
    std::shared_ptr<Database> db = _database ? _database() : ExpenseDatabase::instance().openDatabase();
    if (!db) throw Error(QStringLiteral("the local database is not open"));
    return db;
}

qint64 IncomeLedgerMoveJournal::begin(const IncomeMoveSource& source, const LedgerRef& target, const QString& targetCloudId) {
    const std::shared_ptr<Database> db = database();
    ensureTable(*db);
    // A flag that cannot be written is only logged and the entry is still inserted. If the insert
    // then throws, the flag stays set.
    if (_preferences && !_preferences->setBool(kHasPendingKey, true))
        log::debug(kIncomeJournalTag, QStringLiteral("복구 게이트 플래그 기록 실패: ") + _preferences->filePath());
    return db->insert(QStringLiteral("income_ledger_move_journal"),
                      Row{{QStringLiteral("source_group_id"), journalGroupIdOf(ledgerOfSource(source))},
                          {QStringLiteral("source_ref"), sourceRefOf(source)},
                          {QStringLiteral("target_group_id"), journalGroupIdOf(target)},
                          {QStringLiteral("target_cloud_id"), targetCloudId},
                          {QStringLiteral("stage"), kStagePreparing},
                          {QStringLiteral("created_at"), nowInstant().millisecondsSinceEpoch()}});
}

void IncomeLedgerMoveJournal::markTargetWritten(qint64 entryId) {
    database()->execute(QStringLiteral("UPDATE income_ledger_move_journal SET stage = ? WHERE id = ?"), {kStageTargetWritten, entryId});
}

void IncomeLedgerMoveJournal::finish(qint64 entryId) {
    const std::shared_ptr<Database> db = database();
    // Deleted before the check below, which would otherwise still find this entry. With entries 1
    // and 2, finish(1) finds 2 and leaves the flag set; finish(2) finds none and clears it.
    db->execute(QStringLiteral("DELETE FROM income_ledger_move_journal WHERE id = ?"), {entryId});
    // As with the expense journal, the flag goes with the last entry.
    if (_preferences && !db->queryFirst(QStringLiteral("SELECT 1 FROM income_ledger_move_journal LIMIT 1")))
        _preferences->setBool(kHasPendingKey, false);
}

QList<IncomeMovePendingEntry> IncomeLedgerMoveJournal::pending() {
    const std::shared_ptr<Database> db = database();
    // This may run before any begin, when the table need not exist yet.
    ensureTable(*db);
    QList<IncomeMovePendingEntry> entries;
    for (const Row& row : db->query(QStringLiteral("SELECT * FROM income_ledger_move_journal ORDER BY id ASC"))) {
        IncomeMovePendingEntry entry;
        entry.id = row.value(QStringLiteral("id")).toLongLong();
        const LedgerRef sourceLedger = journalLedgerOf(row.value(QStringLiteral("source_group_id")));
        const QVariant sourceRef = row.value(QStringLiteral("source_ref"));
        if (sourceLedger.isShared()) {
            bool parsed = false;
            // A shared source keeps its local id as text: "42" gives 42, while null or non-numeric
            // text gives -1 and not the 0 that toLongLong returns on failure.
            const qint64 localId = sourceRef.toString().toLongLong(&parsed);
            entry.source = SharedIncomeSource{*sourceLedger.sharedGroupId, parsed ? localId : -1};
        } else {
            entry.source = PersonalIncomeSource{sourceRef.isNull() ? QString() : sourceRef.toString()};
        }
        entry.target = journalLedgerOf(row.value(QStringLiteral("target_group_id")));
        entry.targetCloudId = row.isNull(QStringLiteral("target_cloud_id")) ? QString() : row.value(QStringLiteral("target_cloud_id")).toString();
        entries.append(entry);
    }
    return entries;
}

}  // namespace quillet
