/*
 * Builds a category's budget figures and gives them a log text and a hash. The derived fields are
 * worked out once, in of(); changing the amount or the spending on a finished entity does not
 * update them.
 */
#include "features/budget/domain/category_budget_entity.h"

#include <QHashFunctions>

namespace quillet {

CategoryBudgetEntity CategoryBudgetEntity::of(QString categoryId, QString categoryName, std::optional<QString> emoji,
                                              std::optional<qint64> budgetAmount, qint64 usedAmount) {
    CategoryBudgetEntity entity{std::move(categoryId), std::move(categoryName), std::move(emoji), budgetAmount, usedAmount};
    // Overspending is kept as it is: 60000 used of 50000 gives −10000 remaining and a rate of 1.2.
    // A budget of 0 skips the division but still gets a remainder.
    if (budgetAmount) {
        entity.remaining = *budgetAmount - usedAmount;
        if (*budgetAmount != 0) entity.usageRate = double(usedAmount) / double(*budgetAmount);
    }
    return entity;
}

QString CategoryBudgetEntity::toString() const {
    const auto optionalNumber = [](const std::optional<qint64>& value) {
        return value ? QString::number(*value) : QStringLiteral("null");
    };
    return QStringLiteral("CategoryBudgetEntity(categoryId: %1, categoryName: %2, emoji: %3, budgetAmount: %4, usedAmount: %5, "
                          "usageRate: %6, remaining: %7)")
        .arg(categoryId, categoryName, emoji.value_or(QStringLiteral("null")), optionalNumber(budgetAmount))
        .arg(usedAmount)
        .arg(usageRate)
        .arg(remaining);
}

size_t qHash(const CategoryBudgetEntity& entity, size_t seed) {
    // Hashing has_value() beside the value tells an absent budget from one of 0.
    return qHashMulti(seed, entity.categoryId, entity.categoryName, entity.emoji.value_or(QString()), entity.emoji.has_value(),
                      entity.budgetAmount.value_or(0), entity.budgetAmount.has_value(), entity.usedAmount, entity.usageRate,
                      entity.remaining);
}

}  // namespace quillet
