#pragma once

#include "features/budget/domain/custom_budget_rollover_entry.h"
#include "features/budget/presentation/custom_budget_settings_state.h"
#include "l10n/app_language.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quillet {

class CurrencyFormatter;

// The texts of the custom budget card and the carry-over history, kept
// apart from the widgets so that they read the same wherever they are shown.

// "3/1 ~ 3/31" within one year; with the years when the period crosses one
// ("2024년 12/21 ~ 2025년 1/20", "12/21/2024 ~ 1/20/2025").
QString customBudgetRangeText(QDate start, QDate end, AppLanguage language);

// Under the card's name: the current period, when the budget starts, or that it ended.
QString customBudgetCardSubtitle(const CustomBudgetListItem& item, const QDateTime& now, AppLanguage language);

// "10,000원 초과" or "10,000원 남았어요" under the card's bar.
QString customBudgetRemainingText(const CustomBudgetStatusEntity& status, const CurrencyFormatter& formatter,
                                  AppLanguage language);
// "이월 -20,000원"; empty without a carry-over.
QString customBudgetCarryOverText(const CustomBudgetStatusEntity& status, const CurrencyFormatter& formatter,
                                  AppLanguage language);

// "예산 80,000원 · 사용 90,000원" of one completed period.
QString rolloverBudgetLine(const CustomBudgetRolloverEntry& entry, const CurrencyFormatter& formatter,
                           AppLanguage language);
// "+5,000원", "-3,000원" or "이월 안 함".
QString rolloverCarryOutText(const CustomBudgetRolloverEntry& entry, const CurrencyFormatter& formatter,
                             AppLanguage language);

}  // namespace quillet
