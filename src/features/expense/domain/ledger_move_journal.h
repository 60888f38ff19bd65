#pragma once

#include <QList>
#include <QtGlobal>

namespace quillet {

// The recovery journal a move between ledgers writes before it touches
// either ledger: begin an entry, mark its target written, finish it; the
// next move resolves what pending() still lists. The expense and the income
// moves share it; each names what an entry starts from (`BeginArgs`) and
// what it lists (`Entry`). Bound in each feature's data/.
template <typename Entry, typename... BeginArgs>
class LedgerMoveJournal {
public:
    virtual ~LedgerMoveJournal() = default;

    // A new entry in stage "preparing"; its id.
    virtual qint64 begin(BeginArgs... args) = 0;
    virtual void markTargetWritten(qint64 entryId) = 0;
    // Removes the resolved entry.
    virtual void finish(qint64 entryId) = 0;
    // Every entry, oldest first.
    virtual QList<Entry> pending() = 0;
};

}  // namespace quillet
