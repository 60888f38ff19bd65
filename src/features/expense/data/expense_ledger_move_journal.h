#pragma once

#include "features/expense/domain/expense_move_journal.h"
#include "features/expense/domain/ledger_move_pending_entry.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quillet {

class Database;
class Preferences;

// The recovery journal of moving an expense between ledgers: one row from
// the start of a move until it is resolved, so that a move interrupted
// between writing the target and removing the source is completed (or
// dropped) by the next one. Database errors reach the caller.
class ExpenseLedgerMoveJournal : public ExpenseMoveJournal {
public:
    static inline const QString kStagePreparing = QStringLiteral("preparing");
    static inline const QString kStageTargetWritten = QStringLiteral("target_written");
    // True from a move's start until the journal is empty again.
    static inline const QString kHasPendingKey = QStringLiteral("ledger_move_journal_has_pending");

    // No database: the connection start-up opened. No preferences: the
    // recovery flag is not kept.
    explicit ExpenseLedgerMoveJournal(std::function<std::shared_ptr<Database>()> database = {},
                                      std::shared_ptr<Preferences> preferences = nullptr);

    // Creates `ledger_move_journal` when missing.
    static void ensureTable(Database& database);

    // A new entry in stage "preparing"; its id.
    qint64 begin(const LedgerRef& source, qint64 sourceLocalId, const LedgerRef& target, const QString& targetCloudId) override;
    void markTargetWritten(qint64 entryId) override;
    // Removes the resolved entry.
    void finish(qint64 entryId) override;
    // Every entry, oldest first, whatever its stage or age.
    QList<LedgerMovePendingEntry> pending() override;

private:
    std::shared_ptr<Database> database() const;

    std::function<std::shared_ptr<Database>()> _database;
    std::shared_ptr<Preferences> _preferences;
};

}  // namespace quillet
