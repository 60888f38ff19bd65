#pragma once

#include "base/result.h"
#include "features/stats/domain/monthly_expense_rows.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "platform/state/provider.h"

#include <QMap>
#include <QString>

#include <compare>
#include <memory>

namespace quillet {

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
};

// The month's and the month before's rows of the personal ledger, read in
// one statement, with the figures above. Kept while a panel listens; a new
// seed is a new snapshot.
extern const FutureFamilyProvider<std::shared_ptr<const MonthlyExpenseFigures>, MonthlyStatsKey> monthlyExpenseFiguresProvider;

// The reviews of the month and of the month before over the same snapshot
// (MonthlyReviewService::getMonthlyReviewsOf); after a failed read, each
// review as getMonthlyReviewForCycle gives it.
extern const FutureFamilyProvider<std::shared_ptr<const MonthlyReviewService::ReviewPair>, MonthlyStatsKey>
    monthlyExpenseReviewsProvider;

}  // namespace quillet
