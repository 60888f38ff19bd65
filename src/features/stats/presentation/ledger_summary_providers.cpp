#include "features/stats/presentation/ledger_summary_providers.h"

#include "features/stats/presentation/ledger_stats_providers.h"
#include "platform/state/provider_container.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

namespace {

// Waits for a value or an error and swallows the error. The wait listens,
// so that an unwatched value is not released (and its load dropped) before
// it settles.
template <typename T>
QCoro::Task<void> settledOrSwallowed(ProviderContainer& container, const FutureProvider<T>& provider) {
    auto listener = std::make_unique<QObject>();
    container.listen(provider, listener.get(), [](const AsyncValue<T>&) {});
    try {
        co_await container.future(provider);
    } catch (...) {
    }
}

template <typename T>
bool holdsValueOrError(const AsyncValue<T>& state) {
    return state.hasValue() || state.hasError();
}

}  // namespace

QCoro::Task<void> prefetchLedgerCard(ProviderContainer& container, StatsDateRange range, LedgerRef ledger) {
    QCoro::Task<void> summary =
        settledOrSwallowed(container, ledgerPeriodSummaryProvider(LedgerRangeKey{range.end, ledger, range.start}));
    QCoro::Task<void> hasAnyIncome = settledOrSwallowed(container, ledgerHasAnyIncomeProvider(ledger));
    co_await std::move(summary);
    co_await std::move(hasAnyIncome);
}

bool isLedgerCardSettled(ProviderContainer& container, const StatsDateRange& range, const LedgerRef& ledger) {
    return container.read(ledgerCardSettledProvider(LedgerRangeKey{range.end, ledger, range.start}));
}

const ValueFamilyProvider<bool, LedgerRangeKey> ledgerCardSettledProvider{
    [](Ref& ref, const LedgerRangeKey& key) {
        // Both watched before either is judged, so that each change reaches this one.
        const bool summary = holdsValueOrError(ref.watch(ledgerPeriodSummaryProvider(key)));
        const bool hasAnyIncome = holdsValueOrError(ref.watch(ledgerHasAnyIncomeProvider(key.ledger)));
        return summary && hasAnyIncome;
    },
    QStringLiteral("ledgerCardSettledProvider"), /*autoDispose=*/true};

}  // namespace quillet
