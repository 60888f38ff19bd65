#pragma once

#include "features/income/domain/income_move_journal.h"
#include "features/income/domain/income_move_source.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quillet {

class Database;
class Preferences;

// The recovery journal of moving an income between ledgers: one row from
// the start of a move until it is settled, so that a move interrupted
// between writing the target and removing the source is completed by the
// next one. Synchronous; database errors reach the caller.
class IncomeLedgerMoveJournal : public IncomeMoveJournal {
public:
    static inline const QString kStagePreparing = QStringLiteral("preparing");
    static inline const QString kStageTargetWritten = QStringLiteral("target_written");
    // Set by every begin; cleared by the finish that empties the journal.
    static inline const QString kHasPendingKey = QStringLiteral("income_ledger_move_journal_has_pending");

    // No database: the connection start-up opened. No preferences: the flag is not kept.
    explicit IncomeLedgerMoveJournal(std::function<std::shared_ptr<Database>()> database = {},
                                     std::shared_ptr<Preferences> preferences = nullptr);

    // Creates `income_ledger_move_journal` when missing; errors reach the caller.
    static void ensureTable(Database& database);

    // A new entry in stage "preparing"; its id.
    qint64 begin(const IncomeMoveSource& source, const LedgerRef& target, const QString& targetCloudId) override;
    void markTargetWritten(qint64 entryId) override;
    // Removes the settled entry.
    void finish(qint64 entryId) override;
    // Every entry, oldest first.
    QList<IncomeMovePendingEntry> pending() override;

private:
    std::shared_ptr<Database> database() const;

    std::function<std::shared_ptr<Database>()> _database;
    std::shared_ptr<Preferences> _preferences;
};

}  // namespace quillet
