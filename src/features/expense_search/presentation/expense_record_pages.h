#pragma once

#include "base/result.h"
#include "features/expense_search/domain/ledger_search_source.h"
#include "models/expense.h"
#include "models/expense_brief.h"

#include <QList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillet {

// The whole records behind a list of briefs, read a page at a time as the
// list shows its rows, so a search of tens of thousands of rows reads whole
// only those on screen. A brief that holds its record gives it; a record
// gone since the list was read (or one the read could not give) shows as
// its brief.
class ExpenseRecordPages {
public:
    // Where the records come from: `read` gives the live records among the
    // ids, in any order; `unchangedSince` tells whether a brief marked
    // complete at a mark is still its record (none: every record is read).
    struct Reader {
        using Read = std::function<Result<QList<Expense>>(const QList<qint64>& ids)>;
        Read read;
        std::function<bool(const LedgerReadMark&)> unchangedSince;

        Reader() = default;
        template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<Result<QList<Expense>>, F&, const QList<qint64>&>>>
        Reader(F byIds) : read(std::move(byIds)) {}
    };
    static constexpr qsizetype kPageSize = 64;
    static constexpr qsizetype kMostReadAhead = 2048;
    // Reads through the source's readExpenseRecords; none without a source.
    static Reader readingFrom(std::shared_ptr<LedgerSearchSource> source);

    // New briefs: every record is read again when asked for.
    void reset(QList<ExpenseBrief> briefs, Reader reader);
    const QList<ExpenseBrief>& briefs() const { return _briefs; }

    // Reads, in one go, the records of briefs [first, last) not read yet.
    void load(qsizetype first, qsizetype last);
    // The record of brief `index`, read with its page when it is not yet.
    const Expense& record(qsizetype index);

private:
    // Whether the brief is its record now (complete, the ledger unchanged since).
    bool holdsItsRecord(const ExpenseBrief& brief);

    QList<ExpenseBrief> _briefs;
    Reader _reader;
    std::vector<int> _slotOf;      // per brief: its record in _records, or -1
    std::deque<Expense> _records;  // stays in place as it grows
    qsizetype _readUpTo = 0;       // where the furthest read ended
    // The last mark looked at in this load, and whether the ledger is
    // still there: one look per mark and load.
    std::optional<std::pair<LedgerReadMark, bool>> _looked;
};

}  // namespace quillet
