/*
 * Computes the report's sections from expense lists, each function static and without shared
 * state. topIncreaseRow yields the row that buildDriver explains by comparing both periods'
 * purchases; the other builders cover upcoming expenses, the trend and outliers. Expenses outside
 * the budget are dropped before anything is counted, and sums add amounts rounded one by one, so a
 * total matches its rounded parts. A section with too little data comes back as nullopt or an
 * empty list.
 */
#include "features/ai_report/domain/ai_report_sections.h"

#include "core/rounding.h"
#include "features/expense/domain/cycle_spending_service.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace quillet {

namespace {

QList<Expense> includedOfCategory(const QList<Expense>& expenses, const QString& categoryId) {
    QList<Expense> result;
    for (const Expense& expense : expenses)
        if (expense.categoryId == categoryId && CycleSpendingService::isBudgetIncluded(expense)) result.append(expense);
    return result;
}

// "24년 12월" across a year, "12월" within one.
QString trendMonthLabel(const QDate& month, bool oneYear) {
    const QString name = QString::number(month.month()) + QStringLiteral("월");
    return oneYear ? name : QString::number(month.year() % 100) + QStringLiteral("년 ") + name;
}

}  // namespace

std::optional<AiReportCategoryRow> AiReportSections::topIncreaseRow(const QList<AiReportCategoryRow>& rows) {
    std::optional<AiReportCategoryRow> best;
    // Starting from 0 with a strict comparison means a row that shrank or stayed level can't win,
    // so the result is empty when nothing grew.
    qint64 bestDelta = 0;
    for (const AiReportCategoryRow& row : rows) {
        // The merged row stands for several categories, so buildDriver could not look up its
        // purchases by one id.
        if (row.isMerged() || !row.prevAmount) continue;
        const qint64 delta = row.amount - *row.prevAmount;
        if (delta > bestDelta) {
            bestDelta = delta;
            best = row;
        }
    }
    return best;
}

std::optional<AiReportDriver> AiReportSections::buildDriver(const QList<Expense>& expenses,
                                                            const std::optional<QList<Expense>>& previousExpenses,
                                                            const std::optional<AiReportCategoryRow>& row) {
    if (!row || !row->prevAmount || !previousExpenses) return std::nullopt;
    QList<Expense> current = includedOfCategory(expenses, row->categoryId);
    const QList<Expense> previous = includedOfCategory(*previousExpenses, row->categoryId);
    // Both periods need at least one purchase; this also keeps the two average divisions below
    // from dividing by zero.
    if (current.isEmpty() || previous.isEmpty()) return std::nullopt;

    AiReportDriver driver;
    driver.name = row->name;
    driver.amount = row->amount;
    driver.prevAmount = *row->prevAmount;
    driver.delta = driver.amount - driver.prevAmount;
    driver.count = int(current.size());
    driver.prevCount = int(previous.size());
    driver.avg = roundedQuotient(driver.amount, driver.count);
    driver.prevAvg = roundedQuotient(driver.prevAmount, driver.prevCount);
    // Splits the change into extra purchases at the old average price and a remainder, so both
    // parts add up to delta exactly. From 4 purchases for 40,000 to 6 for 90,000, delta is 50,000:
    // byCount is 2 * 10,000 = 20,000 and byPrice is 30,000.
    driver.byCount = qint64(driver.count - driver.prevCount) * driver.prevAvg;
    driver.byPrice = driver.delta - driver.byCount;
    const qint64 byCount = std::llabs(driver.byCount);
    const qint64 byPrice = std::llabs(driver.byPrice);
    // One part must be at least twice the other to be named alone; 20,000 against 30,000 gives
    // "both". Magnitudes are compared because the parts can have opposite signs. If both are 0,
    // the first test holds and the cause is "count".
    driver.cause = byCount >= 2 * byPrice ? QStringLiteral("count")
                   : byPrice >= 2 * byCount ? QStringLiteral("price")
                                            : QStringLiteral("both");

    // Measured on what was paid, before rounding.
    QList<Expense> big;
    // With a previous average of 10,000, a purchase counts as big from 15,000 on.
    for (const Expense& expense : current)
        if (expense.amount >= 1.5 * double(driver.prevAvg)) big.append(expense);
    AiReportFigures::sortByAmountDescending(big);
    // The list is sorted before this cut, so the three largest are kept.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, big.size()); ++i) {
        const qint64 amount = roundHalfAwayFromZero(big[i].amount);
        std::optional<double> multiple;
        if (driver.prevAvg != 0) multiple = AiReportFigures::oneDecimal(double(amount) / double(driver.prevAvg));
        driver.bigItems.append({AiReportFigures::isoDate(big[i].date), amount, multiple});
    }
    return driver;
}

std::optional<AiReportUpcoming> AiReportSections::buildUpcoming(std::optional<qint64> budgetAmount,
                                                                const AiReportNameOf& nameOf, bool ongoing,
                                                                int remainingDays, qint64 spent,
                                                                const std::optional<QList<Expense>>& laterExpenses) {
    // An unset list and one without budgeted expenses both give no section, so a returned section
    // has a count of at least 1.
    if (!ongoing || !laterExpenses) return std::nullopt;
    QList<Expense> later = AiReportFigures::budgetIncluded(*laterExpenses);
    if (later.isEmpty()) return std::nullopt;
    AiReportFigures::sortByAmountDescending(later);

    AiReportUpcoming upcoming;
    upcoming.count = int(later.size());
    // The totals cover every later expense, while only three are listed as items. One expense can
    // raise both fixedCount and installmentCount.
    for (const Expense& expense : later) {
        upcoming.total += roundHalfAwayFromZero(expense.amount);
        if (expense.isFixedExpense) ++upcoming.fixedCount;
        if (expense.isInstallment) ++upcoming.installmentCount;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(3, later.size()); ++i)
        upcoming.items.append({AiReportFigures::isoDate(later[i].date), nameOf(later[i].categoryId),
                               roundHalfAwayFromZero(later[i].amount)});
    if (budgetAmount) {
        const qint64 after = *budgetAmount - (spent + upcoming.total);
        upcoming.remainingAfter = after;
        // With a budget of 500,000, 300,000 spent and 80,000 upcoming, 120,000 remains, or 12,000
        // a day over 10 days. An overrun leaves remainingAfter negative but the allowance at 0,
        // and max keeps the divisor at 1 or more.
        upcoming.dailyAllowanceAfter = after > 0 ? roundedQuotient(after, std::max(remainingDays, 1)) : 0;
    }
    return upcoming;
}

std::optional<AiReportTrendKind> AiReportSections::trendKindOf(const QDate& first, const QDate& last) {
    const int days = AiReportFigures::daySpan(first, last);
    if (days < 1) return std::nullopt;
    if (days <= 10) return AiReportTrendKind::daily;
    if (days <= 49) return AiReportTrendKind::weekly;
    // Counts the calendar months touched, even partly: 15 January 2024 to 10 January 2025 gives 13
    // and so becomes yearly, though it is shorter than a year.
    const int monthCount = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
    if (monthCount > 12) return AiReportTrendKind::yearly;
    return first.year() == last.year() ? AiReportTrendKind::monthly : AiReportTrendKind::monthlyAcrossYears;
}

// Each branch first lays out all its buckets at zero, so a period without spending still shows,
// then adds each expense by its computed index. Expenses outside the buckets are skipped.
QList<AiReportTrendBucket> AiReportSections::buildTrendBuckets(const QList<Expense>& expenses, const QDateTime& from,
                                                               const QDateTime& to) {
    const QDate first = from.toLocalTime().date();
    const QDate last = to.toLocalTime().date();
    const int days = AiReportFigures::daySpan(first, last);
    const std::optional<AiReportTrendKind> kind = trendKindOf(first, last);
    QList<AiReportTrendBucket> buckets;
    if (!kind) return buckets;

    if (kind == AiReportTrendKind::daily || kind == AiReportTrendKind::weekly) {
        const int width = kind == AiReportTrendKind::daily ? 1 : 7;
        // Rounds up, so a partial last week gets its own bucket: 15 days make 14 / 7 + 1 = 3
        // weeks.
        const int count = (days - 1) / width + 1;
        buckets.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Labels step by calendar date, so a daylight-saving day never repeats one.
            const QString label = width == 1 ? QString::number(first.addDays(i).day()) + QStringLiteral("일")
                                             : QString::number(i + 1) + QStringLiteral("주");
            buckets.append({label, 0});
        }
        for (const Expense& expense : expenses) {
            if (!CycleSpendingService::isBudgetIncluded(expense)) continue;
            const qint64 offset = first.daysTo(AiReportFigures::dateOf(expense));
            // Must come before the division, which truncates toward zero: an expense 3 days before
            // the span would give -3 / 7 = 0 and land in the first week.
            if (offset < 0) continue;
            const qint64 index = offset / width;
            if (index >= count) continue;
            buckets[index].amount += roundHalfAwayFromZero(expense.amount);
        }
        return buckets;
    }

    const int monthCount = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
    if (kind != AiReportTrendKind::yearly) {
        const QDate firstMonth(first.year(), first.month(), 1);
        const bool oneYear = kind == AiReportTrendKind::monthly;
        for (int i = 0; i < monthCount; ++i) buckets.append({trendMonthLabel(firstMonth.addMonths(i), oneYear), 0});
        for (const Expense& expense : expenses) {
            if (!CycleSpendingService::isBudgetIncluded(expense)) continue;
            const QDate date = AiReportFigures::dateOf(expense);
            // Months since the first bucket: for a span from November 2024, an expense in February
            // 2025 gets 12 + 2 - 11 = 3, the fourth bucket.
            const int index = (date.year() - first.year()) * 12 + date.month() - first.month();
            if (index < 0 || index >= monthCount) continue;
            buckets[index].amount += roundHalfAwayFromZero(expense.amount);
        }
        return buckets;
    }

    for (int year = first.year(); year <= last.year(); ++year)
        buckets.append({QString::number(year) + QStringLiteral("년"), 0});
    for (const Expense& expense : expenses) {
        if (!CycleSpendingService::isBudgetIncluded(expense)) continue;
        const int index = AiReportFigures::dateOf(expense).year() - first.year();
        if (index < 0 || index >= buckets.size()) continue;
        buckets[index].amount += roundHalfAwayFromZero(expense.amount);
    }
    return buckets;
}

QList<AiReportOutlier> AiReportSections::buildOutliers(const QList<Expense>& expenses, const AiReportNameOf& nameOf,
                                                       const std::optional<CategorySums>& previousSums) {
    QList<AiReportOutlier> outliers;
    const QList<Expense> included = AiReportFigures::budgetIncluded(expenses);
    // Fewer than three expenses can't form a category group of three, which the loop below
    // requires.
    if (included.size() < 3) return outliers;

    struct Group {
        int size = 0;
        qint64 sum = 0;
    };
    QHash<QString, Group> groups;
    for (const Expense& expense : included) {
        Group& group = groups[expense.categoryId];
        ++group.size;
        group.sum += roundHalfAwayFromZero(expense.amount);
    }

    struct Found {
        // Points into included, which must stay unchanged until the results are written out.
        const Expense* expense;
        double multiple;
    };
    QList<Found> found;
    for (const Expense& expense : included) {
        const Group& group = groups[expense.categoryId];
        if (group.size < 3) continue;
        // A category that spent about what it did before has no outlier to tell of.
        const std::optional<qint64> prevSum = previousSums ? AiReportFigures::sumOf(*previousSums, expense.categoryId) : std::nullopt;
        // Skips a category within 30 % of its previous sum, in integers to avoid a fraction:
        // against 100,000, a sum of 130,000 is skipped and 131,000 goes on. Without a previous sum
        // of at least 1, the check doesn't apply.
        if (prevSum && *prevSum >= 1 && std::llabs(group.sum - *prevSum) * 10 <= *prevSum * 3) continue;
        // The average includes the expense being tested: in a category of 10,000, 10,000 and
        // 100,000 it is 40,000, so the largest reaches exactly 2.5 and qualifies.
        const double average = double(group.sum) / group.size;
        if (average <= 0) continue;
        const double multiple = expense.amount / average;
        if (multiple >= 2.5) found.append({&expense, multiple});
    }
    // Ranks by amount rather than by multiple, so the three kept are the costliest outliers, not
    // the most unusual ones.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.expense->amount > b.expense->amount; });
    for (qsizetype i = 0; i < std::min<qsizetype>(3, found.size()); ++i) {
        const Expense& expense = *found[i].expense;
        outliers.append({AiReportFigures::isoDate(expense.date), nameOf(expense.categoryId),
                         roundHalfAwayFromZero(expense.amount), AiReportFigures::oneDecimal(found[i].multiple)});
    }
    return outliers;
}

}  // namespace quillet
