#pragma once

#include "features/budget/domain/budget_period_settings_entity.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

namespace quillet {

// The stored period settings prepared for many questions of "which row is in
// effect at this instant": each row's first effective moment and creation
// time are worked out once, so a question compares whole numbers instead of
// converting every row's dates to local time again (a month's calendar asks
// some thirty days, a settings table may hold a hundred rows).
class BudgetPeriodSettingsTimeline {
public:
    BudgetPeriodSettingsTimeline() = default;
    explicit BudgetPeriodSettingsTimeline(QList<BudgetPeriodSettingsEntity> rows);

    // Among the rows whose effective day has begun by `instant`, the one
    // written last (by `createdAt`; a row with one beats a row without),
    // then the later `effectiveFrom`; a full tie keeps the row met first.
    std::optional<BudgetPeriodSettingsEntity> settingsAt(const QDateTime& instant) const;

    const QList<BudgetPeriodSettingsEntity>& rows() const { return _rows; }

    // What the choice reads of one row: its local effective day (as a Julian
    // day) and its moments in ms since the epoch; an invalid time sorts
    // before every valid one, as QDateTime compares them.
    struct Moments {
        qint64 effectiveDay;
        bool hasCreatedAt;
        qint64 createdAt;
        qint64 effectiveFrom;
    };
    static Moments momentsOf(const BudgetPeriodSettingsEntity& row);
    // The instant's local day, to compare with Moments::effectiveDay: a row
    // applies from the whole of its effective day on.
    static qint64 dayOf(const QDateTime& instant);
    // Whether `a` wins over `b`, both in effect.
    static bool isMoreRecent(const Moments& a, const Moments& b);

private:
    QList<BudgetPeriodSettingsEntity> _rows;
    std::vector<Moments> _moments;
};

}  // namespace quillet
