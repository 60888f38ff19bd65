#pragma once

#include "features/ai_report/domain/ai_report_key.h"
#include "features/budget/domain/budget_cycle.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace quillet {

enum class AiReportKind { budgetCycle };
enum class AiReportIneligibleReason { offline, notEnoughData, noBudget };

QString wireName(AiReportKind kind);  // "budget_cycle"
QString reasonName(AiReportIneligibleReason reason);  // "offline", "notEnoughData", "noBudget"

// The input of one AI report of a budget cycle or a custom period.
struct AiReportRequest {
    BudgetCycle cycle;
    std::optional<BudgetCycle> previousCycle;
    qint64 budgetAmount = 0;  // 0 or less: no budget
    QMap<QString, qint64> categoryBudgets;  // only budgets above zero
    QMap<QString, QString> categoryNames;
    QString scope;  // "personal" or "custom:<id>"
    QString otherLabel;  // the merged row's name, and that of an unnamed category
    AiReportKind kind = AiReportKind::budgetCycle;
    QSet<QString> categoryFilter;  // not empty: these categories only, and no incomes
    QSet<QString> previousCategoryFilter;

    AiReportKey key() const;
};

}  // namespace quillet
