#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The location of the expense search on the incomes of a range, which charts
// and statistics open when an income bar, row or week is tapped.
class IncomeSearchNav {
public:
    // From start to end (local times with milliseconds), optionally only some
    // categories (in any order: the link sorts them) and a shared ledger.
    static QString rangeUrl(const QDateTime& start, const QDateTime& end,
                            const std::optional<QStringList>& categoryIds = std::nullopt,
                            const LedgerRef& ledger = LedgerRef::personal());
};

}  // namespace quillet
