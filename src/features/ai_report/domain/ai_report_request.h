#pragma once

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

// What the coordinator caches and de-duplicates reports by.
struct AiReportKey {
    QString scope;
    QString kind;
    QString start;  // "YYYY-MM-DD"
    QString end;

    QString text() const { return scope + QLatin1Char('|') + kind + QLatin1Char('|') + start + QLatin1Char('|') + end; }
    bool operator==(const AiReportKey&) const = default;
};

// The input of one AI report of a budget cycle or a custom period.
struct AiReportRequest {
    BudgetCycle cycle;
    std::optional<BudgetCycle> previousCycle;
    qint64 budgetAmount = 0;
    QMap<QString, qint64> categoryBudgets;
    QMap<QString, QString> categoryNames;
    QString scope;  // "personal" or "custom:<id>"
    QString otherLabel;
    AiReportKind kind = AiReportKind::budgetCycle;
    QSet<QString> categoryFilter;  // empty: every category
    QSet<QString> previousCategoryFilter;
    QString previousCycleLabel;

    AiReportKey key() const;
};

// The computed report input; `entryCount` counts the entries it was built from.
struct AiReportPayload {
    QString fingerprint;
    int entryCount = 0;
    qint64 spent = 0;
};

}  // namespace quillet
