#pragma once

#include "features/stats/domain/category_analysis_item.h"

#include <QDateTime>
#include <QList>

namespace quillet {

// Where a range's spending went, by category, most spent first.
struct CategoryAnalysisEntity {
    QDateTime startDate;
    QDateTime endDate;
    qint64 totalAmount = 0;  // the sum of the items' amounts
    QList<CategoryAnalysisItem> categories;  // only categories that spent

    // "CategoryAnalysisEntity(startDate: ..., endDate: ..., totalAmount: ..., categories: [...])"
    QString toString() const;
    bool operator==(const CategoryAnalysisEntity&) const = default;
};

// One day of a category's spending.
struct DailyAmount {
    QDateTime date;  // local midnight of the day
    qint64 amount = 0;

    bool operator==(const DailyAmount&) const = default;
};

}  // namespace quillet
