#pragma once

#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/domain/ai_report_sections.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/stats/domain/stats_date_range.h"
#include "models/expense.h"
#include "models/income.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quillet {

// Everything one payload is computed from; the reads that gather it are
// buildAiReportPayloadFor's.
struct AiReportPayloadArgs {
    QMap<QString, qint64> categoryBudgets;
    AiReportNameOf nameOf;
    QString currencyUnit;  // "원", "円" or "$"
    BudgetCycle cycle;
    QString otherLabel;
    QList<Expense> expenses;  // of the span, newest first
    QList<Income> incomes;
    QString locale;  // "ko", "ja" or "en"
    qint64 budgetAmount = 0;  // 0 or less: no budget
    QDateTime now;
    std::optional<QList<Expense>> previousExpenses;  // none: no previous cycle, or its read failed
    QString previousLabel;
    std::optional<StatsDateRange> previousRange;
    std::optional<QList<Expense>> laterExpenses;  // recorded for the rest of the cycle
};

// Condenses a cycle's records into the report's document; pure and synchronous.
AiReportPayload buildAiReportPayload(const AiReportPayloadArgs& args);

// The verdict of a budgeted cycle, the first rule that matches winning: over
// budget, closed, on pace without a projected overrun, too early to tell,
// an overrun of more than 5 % of the budget.
AiReportVerdict aiReportVerdict(qint64 spent, qint64 budget, bool ongoing, qint64 paceIndex, qint64 projectedOverrun,
                                int elapsedDays);

// The category breakdown: the eight largest, then "_etc" for the rest.
QList<AiReportCategoryRow> buildAiReportCategoryRows(const CategorySums& sums, qint64 spent,
                                                     const std::optional<CategorySums>& previousSums,
                                                     const QMap<QString, qint64>& categoryBudgets,
                                                     const AiReportNameOf& nameOf, const QString& otherLabel);

}  // namespace quillet
