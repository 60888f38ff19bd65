/*
 * Maps the search's filter and sort choices to display texts and fixed names, and applies the type
 * filter to a single expense. Each function is a switch whose last member breaks out to the return
 * after it, so that return is both the last member's answer and the fallback for a value no case
 * handles. A new enumeration member therefore needs its own case in each switch over its type, or
 * it takes on the last member's answer. The functions keep no state.
 */
#include "features/expense_search/domain/expense_search_filters.h"

#include "l10n/app_language.h"

namespace quillet::search {

// tr3 takes its texts in the order Korean, Japanese, English, here and in the other labels.
QString label(PeriodFilter period) {
    switch (period) {
        case PeriodFilter::all: return tr3(QStringLiteral("전체"), QStringLiteral("すべて"), QStringLiteral("All"));
        case PeriodFilter::thisMonth: return tr3(QStringLiteral("이번 달"), QStringLiteral("今月"), QStringLiteral("This month"));
        case PeriodFilter::lastMonth: return tr3(QStringLiteral("지난 달"), QStringLiteral("先月"), QStringLiteral("Last month"));
        case PeriodFilter::last3Months: return tr3(QStringLiteral("최근 3개월"), QStringLiteral("過去3ヶ月"), QStringLiteral("Last 3 months"));
        case PeriodFilter::custom: break;
    }
    return tr3(QStringLiteral("직접 선택"), QStringLiteral("期間指定"), QStringLiteral("Custom"));
}

QString label(SortOption sort) {
    switch (sort) {
        case SortOption::date: return tr3(QStringLiteral("날짜순"), QStringLiteral("日付順"), QStringLiteral("By date"));
        case SortOption::amount: return tr3(QStringLiteral("금액순"), QStringLiteral("金額順"), QStringLiteral("By amount"));
        case SortOption::store: break;
    }
    return tr3(QStringLiteral("사용처순"), QStringLiteral("使用先順"), QStringLiteral("By store"));
}

QString label(ExpenseTypeFilter type) {
    switch (type) {
        case ExpenseTypeFilter::all: return tr3(QStringLiteral("전체"), QStringLiteral("すべて"), QStringLiteral("All"));
        case ExpenseTypeFilter::installment: return tr3(QStringLiteral("할부"), QStringLiteral("分割払い"), QStringLiteral("Installment"));
        case ExpenseTypeFilter::fixedExpense: return tr3(QStringLiteral("고정지출"), QStringLiteral("固定費"), QStringLiteral("Fixed Expense"));
        case ExpenseTypeFilter::excludedFromBudget: break;
    }
    return tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total"));
}

// These names do not go through tr3, so they stay the same in every language, unlike the labels.
QString memberName(PeriodFilter period) {
    switch (period) {
        case PeriodFilter::all: return QStringLiteral("all");
        case PeriodFilter::thisMonth: return QStringLiteral("thisMonth");
        case PeriodFilter::lastMonth: return QStringLiteral("lastMonth");
        case PeriodFilter::last3Months: return QStringLiteral("last3Months");
        case PeriodFilter::custom: break;
    }
    return QStringLiteral("custom");
}

// Tests one flag per type, so an expense that is both an installment and a fixed expense passes
// under either filter. `all` accepts an expense without reading its flags.
bool matches(ExpenseTypeFilter type, const ExpenseBrief& expense) {
    switch (type) {
        case ExpenseTypeFilter::all: return true;
        case ExpenseTypeFilter::installment: return expense.isInstallment;
        case ExpenseTypeFilter::fixedExpense: return expense.isFixedExpense;
        case ExpenseTypeFilter::excludedFromBudget: break;
    }
    // Reached for excludedFromBudget, the one member whose case breaks.
    return expense.isExcludedFromBudget;
}

}  // namespace quillet::search
