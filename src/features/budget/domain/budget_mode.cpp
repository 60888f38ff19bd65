/*
 * Maps the budget enums to their printed names and converts between the calculation mode and the
 * input mode. The two conversions are inverses for the named values, so a mode survives a round
 * trip.
 */
#include "features/budget/domain/budget_mode.h"

namespace quillet {

QString toString(BudgetMode mode) {
    switch (mode) {
    case BudgetMode::monthly: return QStringLiteral("BudgetMode.monthly");
    case BudgetMode::dailyFixed: return QStringLiteral("BudgetMode.dailyFixed");
    case BudgetMode::dailyCumulative: return QStringLiteral("BudgetMode.dailyCumulative");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the text
    // is then null.
    return {};
}

QString toString(BudgetAmountInputMode mode) {
    switch (mode) {
    case BudgetAmountInputMode::monthly: return QStringLiteral("BudgetAmountInputMode.monthly");
    case BudgetAmountInputMode::daily: return QStringLiteral("BudgetAmountInputMode.daily");
    case BudgetAmountInputMode::dailyCumulative: return QStringLiteral("BudgetAmountInputMode.dailyCumulative");
    }
    return {};
}

QString toString(CustomBudgetApplyMode mode) {
    switch (mode) {
    case CustomBudgetApplyMode::currentPeriod: return QStringLiteral("CustomBudgetApplyMode.currentPeriod");
    case CustomBudgetApplyMode::nextPeriod: return QStringLiteral("CustomBudgetApplyMode.nextPeriod");
    }
    return {};
}

BudgetMode budgetModeOf(BudgetAmountInputMode inputMode) {
    // The names differ in one place: daily input corresponds to the fixed daily mode. Spelling out
    // each pair keeps this independent of the enumerators' positions.
    switch (inputMode) {
    case BudgetAmountInputMode::monthly: return BudgetMode::monthly;
    case BudgetAmountInputMode::daily: return BudgetMode::dailyFixed;
    case BudgetAmountInputMode::dailyCumulative: return BudgetMode::dailyCumulative;
    }
    // A value outside the enumerators falls back to monthly, as it does in the reverse conversion.
    return BudgetMode::monthly;
}

BudgetAmountInputMode inputModeOf(BudgetMode mode) {
    switch (mode) {
    case BudgetMode::monthly: return BudgetAmountInputMode::monthly;
    case BudgetMode::dailyFixed: return BudgetAmountInputMode::daily;
    case BudgetMode::dailyCumulative: return BudgetAmountInputMode::dailyCumulative;
    }
    return BudgetAmountInputMode::monthly;
}

}  // namespace quillet
