/*
 * Adds up the saved amounts of no-spend days for a month, the current streak and all time. The
 * monthly call gathers the three sums: the days come from the repository, the streak window from
 * the streak service's statistics, and each sum reads its days anew. Only a failed month read
 * fails that call.
 */
#include "features/challenge/domain/savings_calculator_service.h"

#include "features/challenge/domain/streak_tracking_service.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {

qint64 sumSaved(const QList<NoSpendDayEntity>& days) {
    qint64 sum = 0;
    for (const NoSpendDayEntity& day : days) sum += day.dailyBudgetSaved;
    return sum;
}

}  // namespace

QString SavingsEntity::toString() const {
    return QStringLiteral("SavingsEntity(monthlyNoSpendDays: %1, monthlySavings: %2, streakSavings: %3, totalSavings: %4)")
        .arg(monthlyNoSpendDays).arg(monthlySavings).arg(streakSavings).arg(totalSavings);
}

Result<SavingsEntity> SavingsCalculatorService::getCurrentMonthSavings() {
    // One clock reading supplies both year and month, so they cannot straddle a month's end.
    const QDate today = Clock::current().now().date();
    return calculateMonthlySavings(today.year(), today.month());
}

Result<SavingsEntity> SavingsCalculatorService::calculateMonthlySavings(int year, int month) {
    const Result<QList<NoSpendDayEntity>> days = _days->getByMonth(year, month);
    if (days.isFailure()) return days.failure();
    SavingsEntity savings;
    savings.monthlyNoSpendDays = int(days.value().size());
    savings.monthlySavings = sumSaved(days.value());
    const Result<qint64> streak = calculateCurrentStreakSavings();
    savings.streakSavings = streak.isSuccess() ? streak.value() : 0;
    const Result<qint64> total = calculateTotalSavings();
    savings.totalSavings = total.isSuccess() ? total.value() : 0;
    return Success<SavingsEntity>{savings};
}

Result<qint64> SavingsCalculatorService::calculateTotalSavings() {
    const Result<QList<NoSpendDayEntity>> days = _days->getAll();
    if (days.isFailure()) return days.failure();
    return Success<qint64>{sumSaved(days.value())};
}

Result<qint64> SavingsCalculatorService::calculateCurrentStreakSavings() {
    const Result<UserStatsEntity> stats = _streaks->getCurrentStats();
    if (stats.isFailure()) return stats.failure();
    // A missing statistics row arrives as the default with streak 0 and ends here, before the days
    // are read.
    if (stats.value().currentStreak == 0 || !stats.value().lastNoSpendDate) return Success<qint64>{0};
    // By calendar date, so the time of day of a stored day does not matter.
    const QDate last = stats.value().lastNoSpendDate->toLocalTime().date();
    // The last day counts itself, hence the minus one: a streak of 3 ending on 10 May starts on 8
    // May.
    const QDate first = last.addDays(-(stats.value().currentStreak - 1));
    const Result<QList<NoSpendDayEntity>> days = _days->getAll();
    if (days.isFailure()) return days.failure();
    qint64 sum = 0;
    for (const NoSpendDayEntity& day : days.value()) {
        const QDate date = day.date.toLocalTime().date();
        // With that window 8, 9 and 10 May count and 7 May does not. A day without a row adds
        // nothing, and two rows on one day both add.
        if (date >= first && date <= last) sum += day.dailyBudgetSaved;
    }
    return Success<qint64>{sum};
}

}  // namespace quillet
