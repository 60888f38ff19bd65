#include "features/stats/presentation/monthly_trend_load.h"

#include "base/fire_and_forget.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "platform/state/provider_container.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

MonthlyTrendLoad::MonthlyTrendLoad(ProviderContainer& container, QObject* parent) : QObject(parent), _container(container) {}

bool MonthlyTrendLoad::update(int year, int month, int seed) {
    if (year == _loadedYear && month == _loadedMonth && seed == _loadedSeed) return false;
    _loadedYear = year;
    _loadedMonth = month;
    _loadedSeed = seed;
    _done = false;
    _failed = false;
    _trend = {};
    fireAndForget(load(year, month, ++_generation), QStringLiteral("StatsTab"));
    return true;
}

MonthlyTrendLoad::State MonthlyTrendLoad::state() const {
    if (!_done) return State::loading;
    if (_failed) return State::failed;
    return _trend.currentDaily.isEmpty() ? State::empty : State::ready;
}

QCoro::Task<void> MonthlyTrendLoad::load(int year, int month, int generation) {
    QPointer<MonthlyTrendLoad> self(this);
    ++_loadStarts;
    Result<MonthlyTrendEntity> result = Failure(QStringLiteral("monthly trend failed"));
    try {
        const std::shared_ptr<MonthlyTrendService> service = _container.read(monthlyTrendServiceProvider);
        result = co_await service->getMonthlyTrendForCycle(calendarMonthCycle(year, month), true,
                                                           previousCalendarMonthCycle(year, month));
    } catch (const std::exception& error) {
        result = Failure(QString::fromUtf8(error.what()));
    }
    // A newer key, or a chart that is gone, leaves this answer unused.
    if (!self || generation != _generation) co_return;
    _done = true;
    _failed = !result.isSuccess();
    if (!_failed) _trend = result.value();
    emit finished();
}

}  // namespace quillet
