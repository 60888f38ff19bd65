#include "features/stats/presentation/monthly_trend_load.h"

#include "features/stats/domain/monthly_expense_stats.h"
#include "platform/state/provider_container.h"

namespace quillet {

MonthlyTrendLoad::MonthlyTrendLoad(ProviderContainer& container, QObject* parent) : QObject(parent), _container(container) {}

MonthlyTrendLoad::~MonthlyTrendLoad() { _subscription.cancel(); }

bool MonthlyTrendLoad::update(int year, int month, int seed) {
    if (year == _loadedYear && month == _loadedMonth && seed == _loadedSeed) return false;
    const bool sameMonth = year == _loadedYear && month == _loadedMonth;
    _loadedYear = year;
    _loadedMonth = month;
    _loadedSeed = seed;
    ++_loadStarts;
    const State before = state();
    const MonthlyTrendEntity shown = _trend;
    _done = false;
    _failed = false;
    _trend = {};
    // The month's snapshot, which the body's other charts and panels share.
    _subscription.cancel();
    const auto& figures = monthlyExpenseFiguresProvider(MonthlyStatsKey{year, month, seed});
    _subscription = _container.listen(
        figures, this,
        [this](const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>& value) {
            if (take(value)) emit finished();
        },
        /*fireImmediately=*/false);
    take(_container.read(figures));
    // A reload of the same month that found the same days changes nothing shown.
    return !(sameMonth && _done && state() == before && _trend == shown);
}

bool MonthlyTrendLoad::take(const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>& value) {
    if (_done || value.isLoading) return false;
    _done = true;
    _failed = !value.hasValue() || !*value || !(*value)->trend.isSuccess();
    if (!_failed) _trend = (*value)->trend.value();
    return true;
}

MonthlyTrendLoad::State MonthlyTrendLoad::state() const {
    if (!_done) return State::loading;
    if (_failed) return State::failed;
    return _trend.currentDaily.isEmpty() ? State::empty : State::ready;
}

}  // namespace quillet
