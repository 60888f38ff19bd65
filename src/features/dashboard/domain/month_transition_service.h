#pragma once

#include "base/result.h"
#include "features/dashboard/domain/monthly_budget_history_source.h"
#include "platform/state/provider.h"

#include <QDate>

#include <memory>

namespace quillet {

class BudgetRepository;
class ExpenseRepository;
class Preferences;

// Archives the calendar months that ended since the last check, one row of
// `monthly_budget_history` each, and remembers the month it last looked at
// in `last_checked_month`.
class MonthTransitionService {
public:
    static inline const QString kLastCheckedMonthKey = QStringLiteral("last_checked_month");

    // Without expenses every month counts as nothing spent.
    MonthTransitionService(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<ExpenseRepository> expenses,
                           std::shared_ptr<Preferences> preferences);

    // The number of months walked (0 when the month did not change). A
    // failure ("월 전환 처리 실패: ...") keeps the stored month, so the next
    // check walks the same months again.
    Result<int> checkAndHandleMonthTransition();

    // "2025-03"; none for any other form.
    static QString toYearMonth(const QDate& date);
    static std::optional<QDate> parseYearMonth(const QString& key);

private:
    int handleTransition(QDate from, const QDate& to);
    void archiveMonth(int year, int month);

    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<MonthlyBudgetHistorySource> _history = localMonthlyBudgetHistorySource();
};

extern const Provider<MonthTransitionService> monthTransitionServiceProvider;

}  // namespace quillet
