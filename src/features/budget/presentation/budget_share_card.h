#pragma once

#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/stats/domain/category_analysis_item.h"
#include "features/stats/domain/monthly_review_entity.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// What the budget report hands to the share-card sheet.
struct BudgetShareCardRequest {
    int dayCount = 1;
    QString entry = QStringLiteral("budget_report");
    bool inProgress = false;
    QString label;
    std::optional<MonthlyReviewEntity> review;  // the main budget
    std::optional<CustomBudgetStatusEntity> customStatus;  // a custom budget
    QList<CategoryAnalysisItem> categories;  // a custom budget's breakdown, in its order
};

// Whole days from the first to the last date, both counted, at least 1. By
// calendar date, so a daylight-saving change inside adds no day.
inline int shareDayCount(const QDate& first, const QDate& last) {
    return int(std::max<qint64>(first.daysTo(last) + 1, 1));
}

}  // namespace quillet
