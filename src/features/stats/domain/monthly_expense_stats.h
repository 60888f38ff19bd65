#pragma once

#include "base/result.h"
#include "core/database/table_read_mark.h"
#include "features/payment_method/domain/payment_method_breakdown.h"
#include "features/stats/domain/monthly_expense_rows.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <compare>
#include <memory>
#include <optional>

namespace quillet {

class ExpenseRepository;

// A calendar month of the personal ledger and the statistics page's refresh
// seed: the monthly body's panels share one snapshot of each key.
struct MonthlyStatsKey {
    int year = 2000;
    int month = 1;
    int seed = 0;
    auto operator<=>(const MonthlyStatsKey&) const = default;
};

// What the monthly body's charts and the category panel's comparison derive
// from the month's and the month before's rows, read once.
struct MonthlyExpenseFigures {
    Result<MonthlyExpenseRows> rows = Failure(QStringLiteral("not read"));
    // The daily trend with the month before's same first days, as
    // MonthlyTrendService::getMonthlyTrendForCycle gives it.
    Result<MonthlyTrendEntity> trend = Failure(QStringLiteral("not read"));
    // As previousCalendarMonthAmountsProvider gives it: empty after a failed read.
    QMap<QString, qint64> previousWholeAmounts;
    // The expense data version and the store the rows were read at: others
    // take the rows only while both still hold.
    int dataVersion = -1;
    std::weak_ptr<const ExpenseRepository> store;
    // Taken just before the read: a later snapshot of the same month keeps
    // the month before's rows while no write has reached their days.
    std::optional<TableReadMark> readMark;
};

// The month's and the month before's rows of the personal ledger, read in
// one statement, with the figures above. Kept while a panel listens; a new
// seed is a new snapshot.
extern const FutureFamilyProvider<std::shared_ptr<const MonthlyExpenseFigures>, MonthlyStatsKey> monthlyExpenseFiguresProvider;

// The key's snapshot while the body's panels hold it (none is read for
// this), read with success at `dataVersion` from `store`; null otherwise.
std::shared_ptr<const MonthlyExpenseFigures> heldMonthlyExpenseFigures(Ref& ref, const MonthlyStatsKey& key, int dataVersion,
                                                                       const std::shared_ptr<ExpenseRepository>& store);

// Both months' reviews of a snapshot, with what a step to the month beside
// needs to take the one of the month they share.
struct MonthlyExpenseReviews : MonthlyReviewService::ReviewPair {
    using MonthlyReviewService::ReviewPair::ReviewPair;
    std::shared_ptr<const MonthlyExpenseFigures> figures;  // the snapshot reviewed
    std::weak_ptr<const MonthlyReviewService> madeBy;
    QDateTime madeAt;  // the clock just before the reviews began
};

// The reviews of the month and of the month before over the same snapshot
// (MonthlyReviewService::getMonthlyReviewsOf); after a failed read, each
// review as getMonthlyReviewForCycle gives it. A step to the next or the
// previous month takes the review of the month it keeps from the one it
// leaves, made by the same service from the same rows, when that month had
// ended by then (until its end a review counts up to its day).
extern const FutureFamilyProvider<std::shared_ptr<const MonthlyExpenseReviews>, MonthlyStatsKey> monthlyExpenseReviewsProvider;

// A payment-method breakdown of days of a snapshot's month.
struct MonthlyPaymentMethodsKey {
    MonthlyStatsKey month;
    PaymentMethodBreakdownArgs args;
    bool operator<(const MonthlyPaymentMethodsKey& other) const {
        if (month != other.month) return month < other.month;
        return args < other.args;
    }
};

// The personal breakdown as paymentMethodBreakdownProvider gives it, built
// again on the same changes; while the month's snapshot holds the data of
// now, from its rows instead of a read of its own.
extern const FutureFamilyProvider<PaymentMethodTotals, MonthlyPaymentMethodsKey> monthlyPaymentMethodTotalsProvider;

}  // namespace quillet
