#include "features/budget/domain/budget_period_settings_timeline.h"

#include <limits>

namespace quillet {

namespace {

constexpr qint64 kInvalidTime = std::numeric_limits<qint64>::min();

qint64 msOf(const QDateTime& time) { return time.isValid() ? time.toMSecsSinceEpoch() : kInvalidTime; }

}  // namespace

BudgetPeriodSettingsTimeline::BudgetPeriodSettingsTimeline(QList<BudgetPeriodSettingsEntity> rows) : _rows(std::move(rows)) {
    _moments.reserve(_rows.size());
    for (const BudgetPeriodSettingsEntity& row : std::as_const(_rows)) {
        // The whole effective day counts, so a row effective later today
        // already applies now.
        _moments.push_back(Moments{msOf(row.effectiveFrom.toLocalTime().date().startOfDay()), row.createdAt.has_value(),
                                   row.createdAt ? msOf(*row.createdAt) : 0, msOf(row.effectiveFrom)});
    }
}

std::optional<BudgetPeriodSettingsEntity> BudgetPeriodSettingsTimeline::settingsAt(const QDateTime& instant) const {
    const qint64 at = msOf(instant);
    qsizetype best = -1;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_moments[i].effectiveDayStart > at) continue;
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
