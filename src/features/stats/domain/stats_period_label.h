#pragma once

#include "features/stats/domain/stats_period_range.h"
#include "l10n/app_language.h"

#include <QDate>
#include <QString>

namespace quillet {

// "2024년 3월" / "2024年3月" / "3/2024" for a month, the year alone for a
// year, and the days of a week or a custom span as formatDaySpanLabel
// writes them (from the nominal end, not the effective one).
QString formatStatsPeriodLabel(const StatsPeriodRange& range, AppLanguage language = currentLanguage());

// "2025년 3월" / "2025年3月" / "3/2025": a calendar month, without leading zeros.
QString formatStatsMonthLabel(int year, int month, AppLanguage language = currentLanguage());

// A span of days: "3/4 ~ 3/10" within one year in every language; across
// two years "2024년 12/30 ~ 2025년 1/5" (Korean), with "年 " (Japanese), or
// "12/30/2024 ~ 1/5/2025" (English). Budget cycles and custom budget
// periods read the same way.
QString formatDaySpanLabel(const QDate& first, const QDate& last, AppLanguage language = currentLanguage());

}  // namespace quillet
