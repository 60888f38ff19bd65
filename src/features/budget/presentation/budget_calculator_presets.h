#pragma once

#include "core/currency/currency_config.h"

#include <QString>

#include <array>
#include <optional>

namespace quillet {

// One budget style of the salary calculator: the share of the income it
// recommends as the monthly budget.
struct BudgetStylePreset {
    QString description;  // "50%"
    bool isRecommended = false;
    double percentage = 0.0;
};

namespace budget_calculator {

inline constexpr int kDefaultStyle = 1;  // "Balanced"

const std::array<BudgetStylePreset, 3>& presets();
// "절약형" / "Saver", ... in the current language, by index.
QString presetLabel(int index);
// The range's representative income times the style's share, rounded half
// away from zero; none without a range.
std::optional<qint64> recommendedBudget(const CurrencyConfig& currency, std::optional<int> rangeIndex, int styleIndex);
// "300~400만원 기준 50%", "$2,000~$3,000 at 50%", ...
QString basisLine(const IncomeRange& range, const BudgetStylePreset& preset);

}  // namespace budget_calculator

}  // namespace quillet
