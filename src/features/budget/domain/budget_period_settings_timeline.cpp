#include "features/budget/domain/budget_period_settings_timeline.h"

#include <limits>

namespace quillet {

namespace {

constexpr qint64 kInvalidTime = std::numeric_limits<qint64>::min();

qint64 msOf(const QDateTime& time) { return time.isValid() ? time.toMSecsSinceEpoch() : kInvalidTime; }

}  // namespace

BudgetPeriodSettingsTimeline::BudgetPeriodSettingsTimeline(QList<BudgetPeriodSettingsEntity> rows) : _rows(std::move(rows)) {
    _moments.reserve(_rows.size());
    for (const BudgetPeriodSettingsEntity& row : std::as_const(_rows)) _moments.push_back(momentsOf(row));
}

BudgetPeriodSettingsTimeline::Moments BudgetPeriodSettingsTimeline::momentsOf(const BudgetPeriodSettingsEntity& row) {
    return Moments{dayOf(row.effectiveFrom), row.createdAt.has_value(), row.createdAt ? msOf(*row.createdAt) : 0,
                   msOf(row.effectiveFrom)};
}

qint64 BudgetPeriodSettingsTimeline::dayOf(const QDateTime& instant) {
    // The whole effective day counts, so a row effective later today already
    // applies now. A day has begun by an instant exactly when it is not after
    // the instant's own day, so days are compared and no day start is
    // converted. An invalid day sorts before every valid one, as invalid
    // times do.
    return instant.toLocalTime().date().toJulianDay();
}

std::optional<BudgetPeriodSettingsEntity> BudgetPeriodSettingsTimeline::settingsAt(const QDateTime& instant) const {
    const qint64 day = dayOf(instant);
    qsizetype best = -1;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_moments[i].effectiveDay > day) continue;
        if (best < 0 || isMoreRecent(_moments[i], _moments[best])) best = i;
    }
    if (best < 0) return std::nullopt;
    return _rows[best];
}

bool BudgetPeriodSettingsTimeline::isMoreRecent(const Moments& a, const Moments& b) {
    if (a.hasCreatedAt != b.hasCreatedAt) return a.hasCreatedAt;
    if (a.hasCreatedAt && a.createdAt != b.createdAt) return a.createdAt > b.createdAt;
    return a.effectiveFrom > b.effectiveFrom;
}

}  // namespace quillet
