/*
 * Loads one month's daily trend from a shared snapshot and tells the caller whether the card must
 * repaint. update() compares the key, resets the flags, subscribes and reads at once; take()
 * settles either that read or a later notification. Once settled, further notifications are
 * ignored until update() gets another key.
 */
#include "features/stats/presentation/monthly_trend_load.h"

#include "features/stats/domain/monthly_expense_stats.h"
#include "platform/state/provider_container.h"

namespace quillet {

MonthlyTrendLoad::MonthlyTrendLoad(ProviderContainer& container, QObject* parent) : QObject(parent), _container(container) {}

MonthlyTrendLoad::~MonthlyTrendLoad() { _subscription.cancel(); }

bool MonthlyTrendLoad::update(int year, int month, int seed) {
    if (year == _loadedYear && month == _loadedMonth && seed == _loadedSeed) return false;
    const bool sameMonth = year == _loadedYear && month == _loadedMonth;
    // A reload stays a reload when the seed rises again before it settles: seed 0 done, seed 1
    // pending, then seed 2 still keeps the days shown. A first load that is still pending has
    // nothing to keep.
    _refreshing = sameMonth && (_done || _refreshing);
    _loadedYear = year;
    _loadedMonth = month;
    _loadedSeed = seed;
    ++_loadStarts;
    _done = false;
    if (!_refreshing) {
        _failed = false;
        _trend = {};
    }
    // The month's snapshot, which the body's other charts and panels share.
    _subscription.cancel();
    const auto& figures = monthlyExpenseFiguresProvider(MonthlyStatsKey{year, month, seed});
    _subscription = _container.listen(
        figures, this,
        [this](const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>& value) {
            if (take(value) && _changedShown) emit finished();
        },
        /*fireImmediately=*/false);
    if (take(_container.read(figures))) return _changedShown;
    // Pending: another month shows the progress; the month shown stays as it is.
    return !_refreshing;
}

bool MonthlyTrendLoad::take(const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>& value) {
    if (_done || value.isLoading) return false;
    const bool kept = _refreshing;
    // Taken before the flags below change, because shownState() reads them.
    const State before = shownState();
    const MonthlyTrendEntity shown = _trend;
    _done = true;
    _refreshing = false;
    _failed = !value.hasValue() || !*value || !(*value)->trend.isSuccess();
    // Failures carry an empty trend, so a failure after a failure compares as unchanged.
    _trend = _failed ? MonthlyTrendEntity{} : (*value)->trend.value();
    // A reload of the same month that found the same days changes nothing shown.
    _changedShown = !(kept && shownState() == before && _trend == shown);
    return true;
}

MonthlyTrendLoad::State MonthlyTrendLoad::state() const { return _done ? shownState() : State::loading; }

MonthlyTrendLoad::State MonthlyTrendLoad::shownState() const {
    if (!_done && !_refreshing) return State::loading;
    if (_failed) return State::failed;
    return _trend.currentDaily.isEmpty() ? State::empty : State::ready;
}

}  // namespace quillet
