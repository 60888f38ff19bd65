#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/weekly_expense_data.h"
#include "platform/state/provider.h"

#include <QDateTime>

#include <tuple>

namespace quillet {

// The personal ledger's weeks of a month (keyed by its 1st), recomputed on
// every data change and kept for the application's life.
extern const FutureFamilyProvider<QList<WeeklyExpenseData>, QDateTime> weeklyExpenseDataProvider;

struct LedgerWeeklyExpenseKey {
    LedgerRef ledger;
    QDateTime month;
    bool operator==(const LedgerWeeklyExpenseKey&) const = default;
    bool operator<(const LedgerWeeklyExpenseKey& other) const {
        return std::tie(ledger, month) < std::tie(other.ledger, other.month);
    }
};

// The weeks of any ledger: the personal state object's value for the
// personal ledger; a shared ledger's through its statistics source, whose
// own failure fails this one. Released when unwatched.
extern const FutureFamilyProvider<QList<WeeklyExpenseData>, LedgerWeeklyExpenseKey> ledgerWeeklyExpenseDataProvider;

}  // namespace quillet
