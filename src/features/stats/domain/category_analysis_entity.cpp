/*
 * Renders a category analysis as one line of text.
 */
#include "features/stats/domain/category_analysis_entity.h"

#include <QStringList>

namespace quillet {

QString CategoryAnalysisEntity::toString() const {
    QStringList items;
    for (const CategoryAnalysisItem& item : categories) items << item.toString();
    // The items go in last, so a percent sequence in a category name is not taken for a
    // placeholder.
    return QStringLiteral("CategoryAnalysisEntity(startDate: %1, endDate: %2, totalAmount: %3, categories: [%4])")
        .arg(startDate.toString(Qt::ISODateWithMs), endDate.toString(Qt::ISODateWithMs))
        .arg(totalAmount)
        .arg(items.join(QStringLiteral(", ")));
}

}  // namespace quillet
