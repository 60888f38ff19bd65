#include "features/stats/domain/monthly_review_service.h"

#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getMonthlyReviewForCycle(BudgetCycle cycle) {
    const QDate first = cycle.start.toLocalTime().date();
    MonthlyReviewEntity review;
    review.year = first.year();
    review.month = first.month();
    co_return Success<MonthlyReviewEntity>{review};
}

QCoro::Task<Result<MonthlyReviewEntity>> MonthlyReviewService::getCurrentMonthReview() {
    const QDate today = Clock::current().today();
    MonthlyReviewEntity review;
    review.year = today.year();
    review.month = today.month();
    co_return Success<MonthlyReviewEntity>{review};
}

const FutureProvider<std::shared_ptr<MonthlyReviewService>> monthlyReviewServiceFutureProvider{
    [](Ref&) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> { co_return std::make_shared<MonthlyReviewService>(); },
    QStringLiteral("monthlyReviewServiceFutureProvider")};

}  // namespace quillet
