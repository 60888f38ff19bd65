/*
 * Derives the pace figures of one day's budget from its stored fields, and turns the whole value
 * into log text and a hash. The figures form a chain: the level is read from the ratio, the ratio
 * needs the plain per-day share, and the share needs the cycle's length. A guard low in the chain
 * therefore decides the result above it. Nothing is cached, so changing a field changes the next
 * answer.
 */
#include "features/dashboard/domain/daily_budget_entity.h"

#include "core/rounding.h"
#include "core/time/instant.h"

namespace quillet {

QString toString(BudgetLevel level) {
    switch (level) {
    case BudgetLevel::danger: return QStringLiteral("BudgetLevel.danger");
    case BudgetLevel::caution: return QStringLiteral("BudgetLevel.caution");
    case BudgetLevel::moderate: return QStringLiteral("BudgetLevel.moderate");
    case BudgetLevel::comfortable: return QStringLiteral("BudgetLevel.comfortable");
    }
    return {};
}

// The casts keep the fraction that integer division would drop: 15000 spent of 10000 gives 1.5, so
// the rate is not capped at 1.
double DailyBudgetEntity::usageRate() const { return dailyLimit > 0 ? double(spentToday) / double(dailyLimit) : 1.0; }

int DailyBudgetEntity::daysInMonth() const {
    if (cycleLength > 0) return cycleLength;
    // Without a cycle length the calendar day stands in for the days gone: on the 10th with 22
    // days left, today included, 22 + 10 - 1 = 31. The 1 keeps today from counting twice.
    return remainingDays + date.toLocalTime().date().day() - 1;
}

qint64 DailyBudgetEntity::originalDailyBudget() const {
    const int days = daysInMonth();
    if (days < 1) return 0;
    // 310000 over 31 days gives a share of 10000.
    return roundedQuotient(availableLivingExpense >= 1 ? availableLivingExpense : monthlyBudget, days);
}

double DailyBudgetEntity::realTimeBudgetRatio() const {
    const qint64 original = originalDailyBudget();
    if (original < 1) return 0.0;
    // An overspent cycle makes this negative, which ends up as danger. With 150000 left for 10
    // days it is 15000, and against a share of 10000 the ratio is 1.5.
    const double perRemainingDay = remainingDays < 1 ? 0.0 : double(remainingMonthlyBudget) / double(remainingDays);
    return perRemainingDay / double(original);
}

BudgetLevel DailyBudgetEntity::realTimeBudgetLevel() const {
    const double ratio = realTimeBudgetRatio();
    // The thresholds are tested from the top down and each includes its own value, so exactly 1.0
    // is moderate and exactly 0.5 is caution.
    if (ratio >= 1.5) return BudgetLevel::comfortable;
    if (ratio >= 1.0) return BudgetLevel::moderate;
    if (ratio >= 0.5) return BudgetLevel::caution;
    return BudgetLevel::danger;
}

QString DailyBudgetEntity::toString() const {
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // Each arg() fills the lowest marker still open, so the arguments must stay in the order of
    // the numbers.
    return QStringLiteral("DailyBudgetEntity(date: %1, dailyLimit: %2, spentToday: %3, remainingBudget: %4, "
                          "savedAmount: %5, remainingMonthlyBudget: %6, remainingDays: %7, monthlyBudget: %8, "
                          "monthlySpent: %9, ")
               .arg(Instant::fromDateTime(date).toIso8601())
               .arg(dailyLimit)
               .arg(spentToday)
               .arg(remainingBudget)
               .arg(savedAmount)
               .arg(remainingMonthlyBudget)
               .arg(remainingDays)
               .arg(monthlyBudget)
               .arg(monthlySpent) +
           QStringLiteral("totalFixedExpense: %1, availableLivingExpense: %2, cycleLength: %3, isDailyMode: %4, "
                          "dailySeedAmount: %5, isCumulativeMode: %6, baseDailyLimitRaw: %7)")
               .arg(totalFixedExpense)
               .arg(availableLivingExpense)
               .arg(cycleLength)
               .arg(flag(isDailyMode), dailySeedAmount ? QString::number(*dailySeedAmount) : QStringLiteral("null"),
                    flag(isCumulativeMode))
               .arg(baseDailyLimitRaw);
}

size_t qHash(const DailyBudgetEntity& e, size_t seed) {
    // The date goes in as its instant, matching how QDateTime compares. The seed's presence is
    // hashed beside its value, so no seed and a seed of -1 feed different input. A field added to
    // the entity joins the defaulted comparison by itself but has to be added here by hand.
    return qHashMulti(seed, e.date.toMSecsSinceEpoch(), e.dailyLimit, e.spentToday, e.remainingBudget, e.savedAmount,
                      e.remainingMonthlyBudget, e.remainingDays, e.monthlyBudget, e.monthlySpent, e.totalFixedExpense,
                      e.availableLivingExpense, e.cycleLength, e.isDailyMode, e.dailySeedAmount.value_or(-1),
                      e.dailySeedAmount.has_value(), e.isCumulativeMode, e.baseDailyLimitRaw);
}

}  // namespace quillet
