#pragma once

#include "features/dashboard/domain/daily_budget_entity.h"
#include "l10n/app_language.h"

#include <QString>

#include <optional>

namespace quillet {

class CurrencyFormatter;

// How a user of the rolling daily budget gets back to zero after an
// overspent day; none unless today is overspent and the guide is cumulative.
std::optional<QString> cumulativeRecoveryText(const DailyBudgetEntity& day, const CurrencyFormatter& formatter,
                                              const std::optional<RecoveryGuide>& guide, AppLanguage language);

}  // namespace quillet
