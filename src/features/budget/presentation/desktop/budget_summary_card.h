#pragma once

#include "models/fixed_expense.h"

#include <QFrame>
#include <QSet>

#include <optional>

namespace quillet {

class CurrencyFormatter;

// The small card under the basic budget form that sums up the amount being
// set: per day and per cycle in the daily modes, the monthly budget and its
// daily share otherwise, and a note when fixed expenses are deducted.
class BudgetSummaryCard : public QFrame {
public:
    BudgetSummaryCard(qint64 cycleTotal, const QList<FixedExpense>& fixedExpenses,
                      const std::optional<QSet<QString>>& includedCategoryIds, bool dailyMode, int cycleDays,
                      const CurrencyFormatter& formatter, QWidget* parent = nullptr);

    // The per-day amount: the total over the days, rounded half away from zero; 0 without either.
    static qint64 perDayAmount(qint64 cycleTotal, int cycleDays);
};

}  // namespace quillet
