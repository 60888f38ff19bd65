/*
 * Obtains a ledger's analysis service, waits until it is ready and asks it for the analysis of one
 * range. Failures the service returns pass through unchanged, while exceptions become a Failure
 * that keeps the original exception.
 */
#include "features/stats/presentation/range_category_analysis.h"

#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

QCoro::Task<Result<CategoryAnalysisEntity>> loadRangeCategoryAnalysis(ProviderContainer& container, LedgerRef ledger,
                                                                      StatsDateRange range) {
    const auto& provider = ledgerCategoryAnalysisServiceProvider(ledger);
    // Watched while it loads, so that an auto-dispose service lives until then.
    auto listener = std::make_unique<QObject>();
    // The listener must be in place before the future is awaited. It belongs to the coroutine
    // frame, so it lasts through both waits and goes when the task ends, by either path.
    container.listen(provider, listener.get(), [](const auto&) {});
    try {
        std::shared_ptr<CategoryAnalysisService> service = co_await container.future(provider);
        co_return co_await service->getAnalysis(range, stats::PeriodFilter::custom, /*excludeBudgetExcluded=*/true,
                                                /*includeBudgetInfo=*/false);
    } catch (const std::exception& error) {
        co_return Failure(QString::fromUtf8(error.what()), std::current_exception());
    }
}

}  // namespace quillet
