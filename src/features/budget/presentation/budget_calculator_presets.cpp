#include "features/budget/presentation/budget_calculator_presets.h"

#include "core/rounding.h"
#include "l10n/app_language.h"

namespace quillet::budget_calculator {

const std::array<BudgetStylePreset, 3>& presets() {
    static const std::array<BudgetStylePreset, 3> table{{
        {QStringLiteral("40%"), false, 0.4},
        {QStringLiteral("50%"), true, 0.5},
        {QStringLiteral("60%"), false, 0.6},
    }};
    return table;
}

QString presetLabel(int index) {
    switch (index) {
    case 0: return tr3(QStringLiteral("절약형"), QStringLiteral("節約型"), QStringLiteral("Saver"));
    case 1: return tr3(QStringLiteral("균형형"), QStringLiteral("バランス型"), QStringLiteral("Balanced"));
    default: return tr3(QStringLiteral("여유형"), QStringLiteral("ゆとり型"), QStringLiteral("Comfortable"));
    }
}

std::optional<qint64> recommendedBudget(const CurrencyConfig& currency, std::optional<int> rangeIndex, int styleIndex) {
    const std::vector<IncomeRange>& ranges = currency.incomeRanges();
    if (!rangeIndex || *rangeIndex < 0 || *rangeIndex >= int(ranges.size())) return std::nullopt;
    if (styleIndex < 0 || styleIndex >= int(presets().size())) return std::nullopt;
    return roundHalfAwayFromZero(double(ranges[size_t(*rangeIndex)].typicalIncome) * presets()[size_t(styleIndex)].percentage);
}

QString basisLine(const IncomeRange& range, const BudgetStylePreset& preset) {
    return range.label + tr3(QStringLiteral(" 기준 "), QStringLiteral(" 基準 "), QStringLiteral(" at ")) + preset.description;
}

}  // namespace quillet::budget_calculator
