#pragma once

#include "features/expense_search/domain/expense_search_filters.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace quillet::search {

// The period chip: the period's label, or for a custom range "3/1~3/5",
// "3/5" for one day, "24.12/30~25.1/2" across years.
QString periodChipLabel(PeriodFilter period, const std::optional<QDateTime>& customStart,
                        const std::optional<QDateTime>& customEnd);

// The header of a day group: "오늘", "어제", "3월 5일 (수)", "2024년 3월 5일 (화)".
// Today and yesterday are calendar dates, never today minus 24 hours.
QString dayHeaderLabel(const QDate& day, const QDate& today);

// The date column of a flat row: "오늘", "어제", "3/5", or "'24\n3/5" for
// another year.
QString shortDateLabel(const QDate& day, const QDate& today);

// "월" ... "일", "月" ... "日", "Mon" ... "Sun".
QString weekdayName(const QDate& day);

}  // namespace quillet::search
