/*
 * Turns expenses, amounts and times into the rounded numbers and date texts of the report. Sums
 * and lists take in budget-included expenses alone, and times become dates in the local time zone.
 */
#include "features/ai_report/domain/ai_report_figures.h"

#include "core/rounding.h"
#include "features/expense/domain/cycle_spending_service.h"

#include <QDateTime>

#include <algorithm>

namespace quillet {

// Multiplies before dividing to stay in whole numbers: 1 of 3 gives 100 / 3, so 33. The sign of x
// carries through.
int AiReportFigures::pct(qint64 x, qint64 base) {
    if (base == 0) return 0;
    return int(roundedQuotient(x * 100, base));
}

QString AiReportFigures::isoDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString AiReportFigures::isoDate(qint64 epochMs) { return isoDate(QDateTime::fromMSecsSinceEpoch(epochMs).date()); }

QDate AiReportFigures::dateOf(const Expense& expense) { return QDateTime::fromMSecsSinceEpoch(expense.date).date(); }

// Rounding goes through text, so the result is the double nearest to the written decimal and
// prints without a tail.
double AiReportFigures::oneDecimal(double value) { return QString::number(value, 'f', 1).toDouble(); }

CategorySums AiReportFigures::sumByCategory(const QList<Expense>& expenses) {
    CategorySums result;
    for (const Expense& expense : expenses)
        if (CycleSpendingService::isBudgetIncluded(expense)) result.add(expense.categoryId, roundHalfAwayFromZero(expense.amount));
    return result;
}

QList<Expense> AiReportFigures::budgetIncluded(const QList<Expense>& expenses) {
    QList<Expense> included;
    included.reserve(expenses.size());
    for (const Expense& expense : expenses)
        if (CycleSpendingService::isBudgetIncluded(expense)) included.append(expense);
    return included;
}

// Amounts are compared as stored, not rounded, so 10.4 comes before 10.2.
void AiReportFigures::sortByAmountDescending(QList<Expense>& expenses) {
    std::stable_sort(expenses.begin(), expenses.end(),
                     [](const Expense& a, const Expense& b) { return a.amount > b.amount; });
}

}  // namespace quillet
