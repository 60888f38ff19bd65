#pragma once

#include "core/database/table_read_mark.h"
#include "features/stats/domain/stats_date_range.h"
#include "models/income.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class IncomeRepository;

// The live incomes of a span with their amount, category and date alone,
// as IncomeRepository::getAmountsByDateRange reads them, held by local
// month, and the store's dated read mark taken just before: the rows the
// income charts and the monthly income body sum.
struct IncomeSpanAmounts {
    // One local month of the span (the span may cut the first and the
    // last), its incomes newest first.
    struct Month {
        qint64 fromMs = 0;  // both ends included
        qint64 toMs = 0;
        QList<Income> incomes;
    };
    // The span in ms since the epoch, both ends included.
    qint64 fromMs = 0;
    qint64 toMs = 0;
    // Newest first: their lists one after another are the span's read.
    // None: the read failed.
    std::optional<std::vector<Month>> months;
    std::optional<TableReadMark> readMark;
    std::weak_ptr<IncomeRepository> store;  // read from

    static IncomeSpanAmounts read(const std::shared_ptr<IncomeRepository>& store, const StatsDateRange& span);
    // The same incomes when `earlier` is a read of the same span from the
    // same store: its months that no write has reached since are kept, and
    // only the others are read, each run of them in one read, so that a save
    // reads the month it touched. From another store, without marks, over
    // another span, after a failed read, another connection's commit or a
    // schema change, the span is read whole.
    static IncomeSpanAmounts readAgain(const std::shared_ptr<IncomeRepository>& store, const StatsDateRange& span,
                                       const IncomeSpanAmounts& earlier);

    // Every month's list, newest first (empty after a failed read).
    std::vector<QList<Income>> runs() const;
    // Those dated from `fromMs` to `toMs` (both included) in the same
    // order: the month's own list when they are one whole month's.
    QList<Income> within(qint64 fromMs, qint64 toMs) const;
};

}  // namespace quillet
