#pragma once

#include <QString>

#include <optional>

namespace quillet {

// One category's budget over a month or a cycle: the amount in force, what
// its counted expenses add up to, and what is left.
struct CategoryBudgetEntity {
    QString categoryId;
    QString categoryName;
    std::optional<QString> emoji;  // the icon name
    std::optional<qint64> budgetAmount;  // none: no budget
    qint64 usedAmount = 0;
    double usageRate = 0.0;  // used / budget; 0 without a budget or with 0
    qint64 remaining = 0;    // budget − used; 0 without a budget

    static CategoryBudgetEntity of(QString categoryId, QString categoryName, std::optional<QString> emoji,
                                   std::optional<qint64> budgetAmount, qint64 usedAmount);

    // "CategoryBudgetEntity(categoryId: food, categoryName: ..., ...)"
    QString toString() const;
    bool operator==(const CategoryBudgetEntity&) const = default;
};

size_t qHash(const CategoryBudgetEntity& entity, size_t seed = 0);

}  // namespace quillet
