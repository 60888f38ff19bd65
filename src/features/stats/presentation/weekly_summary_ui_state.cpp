/*
 * Writes a weekly summary state as one line of text, with absent values spelled "null". toString()
 * picks the form by the variant's alternative and leaves the loaded one to weeklyLoadedText().
 */
#include "features/stats/presentation/weekly_summary_ui_state.h"

#include <QStringList>

namespace quillet {

namespace {

QString weeklyLoadedText(const WeeklySummaryLoaded& loaded) {
    QString expenses = QStringLiteral("null");
    // Absent expenses give "null" and an empty list "[]"; expenses with ids 3, none and 7 give
    // "[3, null, 7]".
    if (loaded.selectedDayExpenses) {
        QStringList ids;
        for (const Expense& expense : *loaded.selectedDayExpenses)
            ids << (expense.id ? QString::number(*expense.id) : QStringLiteral("null"));
        expenses = QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // One arg() call fills every place in a single pass, so a "%2" inside the summary's text is
    // not replaced.
    return QStringLiteral("WeeklySummaryUiState.loaded(summary: %1, showDailyBottomSheet: %2, selectedDayIndex: %3, "
                          "selectedDayExpenses: %4, canNavigateToNext: %5)")
        .arg(loaded.summary.toString(), loaded.showDailyBottomSheet ? QStringLiteral("true") : QStringLiteral("false"),
             loaded.selectedDayIndex ? QString::number(*loaded.selectedDayIndex) : QStringLiteral("null"), expenses,
             loaded.canNavigateToNext ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace

QString toString(const WeeklySummaryUiState& state) {
    if (const auto* loaded = std::get_if<WeeklySummaryLoaded>(&state)) return weeklyLoadedText(*loaded);
    if (const auto* error = std::get_if<WeeklySummaryError>(&state))
        return QStringLiteral("WeeklySummaryUiState.error(message: ") + error->message + QLatin1Char(')');
    // What is neither loaded nor an error is reported as loading.
    return QStringLiteral("WeeklySummaryUiState.loading()");
}

}  // namespace quillet
