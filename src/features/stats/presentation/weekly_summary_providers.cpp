/*
 * Wires the weekly summary as a chain: the statistics source feeds the service, and the service
 * feeds the view model. Each link watches the one before, so a new source replaces both objects
 * and the view model's state starts over.
 */
#include "features/stats/presentation/weekly_summary_providers.h"

#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "features/stats/presentation/weekly_summary_view_model.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<WeeklySummaryService> weeklySummaryServiceProvider{
    [](Ref& ref) { return std::make_shared<WeeklySummaryService>(ref.watch(personalLedgerStatsSourceProvider)); },
    QStringLiteral("weeklySummaryServiceProvider")};

const Provider<WeeklySummaryViewModel> weeklySummaryViewModelProvider{
    [](Ref& ref) { return std::make_shared<WeeklySummaryViewModel>(ref.watch(weeklySummaryServiceProvider)); },
    QStringLiteral("weeklySummaryViewModelProvider")};

}  // namespace quillet
