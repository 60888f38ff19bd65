#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_mode.h"
#include "models/category.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillet {

class BasicBudgetForm;
class CurrencyFormatter;

// The texts of the basic budget settings in the current language.
namespace basic_budget_texts {

// "월예산" / "月予算" / "Monthly", ...: the segment labels.
QString modeLabel(BudgetAmountInputMode mode);
// One line on what the mode does.
QString modeDescription(BudgetAmountInputMode mode);
// "매월 25일 시작", "Starts on the last day of each month", ...
QString startDayValue(int startDay, bool useLastDayOfMonth);
// "2025.03.01".
QString cycleDate(const QDate& date);
// "2025.03.01 ~ 2025.03.31": the first and the last day of the cycle.
QString cycleRange(const BudgetCycle& cycle);

// The preview card's lines.
QString previewCycleLine(const BudgetCycle& cycle);
QString previewAmountLine(const BasicBudgetForm& form, qint64 cycleTotal, int cycleDays, const CurrencyFormatter& formatter);
QString previewTodayLine(qint64 todayAmount, const CurrencyFormatter& formatter);
// Every expense, or the first three included categories' names and the count.
QString previewCategoriesLine(const std::optional<QSet<QString>>& includedIds, const QList<Category>& categories,
                              bool categoriesFailed);
QString previewFixedExpenseLine(qint64 fixedExpense, const CurrencyFormatter& formatter);

// The included-categories tile: "All categories", "3개", or the failure.
QString categoryTileLabel(const std::optional<QSet<QString>>& includedIds, bool categoriesFailed);
QString categoriesFailedText();
// "3개" / "3件" / "3".
QString countText(int count);

// The cycle-change confirmation's line on category budgets.
QString cycleConfirmCategoryLine(int count);

// The failure snackbar of a save or a turn-off.
QString localizeFailure(const QString& message, bool sharedLedger);
QString ownerAndAdminsOnly();

}  // namespace basic_budget_texts

}  // namespace quillet
