#pragma once

#include "features/stats/domain/weekly_summary_entity.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

struct WeeklySummaryLoading {
    bool operator==(const WeeklySummaryLoading&) const = default;
};
// The week shown; while the day sheet is open it holds the day and its
// expenses (budget-excluded ones included).
struct WeeklySummaryLoaded {
    WeeklySummaryEntity summary;
    bool showDailyBottomSheet = false;
    std::optional<int> selectedDayIndex;  // 0 = Monday … 6 = Sunday
    std::optional<QList<Expense>> selectedDayExpenses;
    bool canNavigateToNext = false;

    bool operator==(const WeeklySummaryLoaded&) const = default;
};
struct WeeklySummaryError {
    QString message;
    bool operator==(const WeeklySummaryError&) const = default;
};

using WeeklySummaryUiState = std::variant<WeeklySummaryLoading, WeeklySummaryLoaded, WeeklySummaryError>;

// "WeeklySummaryUiState.loading()", "WeeklySummaryUiState.loaded(summary: …)", "WeeklySummaryUiState.error(message: …)".
QString toString(const WeeklySummaryUiState& state);

struct LoadWeeklySummary {};
struct NavigateToPreviousWeek {};
struct NavigateToNextWeek {};
struct NavigateToWeek {
    QDateTime date;  // any day of the week to show
};
struct TapDailyBar {
    int dayIndex = 0;  // 0 = Monday
    QDateTime date;
};
struct CloseDailyBottomSheet {};

using WeeklySummaryIntent = std::variant<LoadWeeklySummary, NavigateToPreviousWeek, NavigateToNextWeek, NavigateToWeek,
                                         TapDailyBar, CloseDailyBottomSheet>;

}  // namespace quillet
