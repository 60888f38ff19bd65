#pragma once

#include "features/stats/domain/stats_period_range.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// The span part of an expense-search link of the category panels.
// A period's link covers its start to its effective end.
QString desktopPeriodSearchQuery(const StatsPeriodRange& range);
// A calendar month's covers its 1st to the end of the earlier of its last day and today.
QString desktopCalendarMonthSearchQuery(int year, int month, const QDateTime& now);

// Whole links into the expense search: the period card filters by category
// id, the monthly card by category name; none opens the whole span.
QString desktopPeriodCategorySearchLink(const StatsPeriodRange& range, const std::optional<QString>& categoryId);
QString desktopCalendarMonthCategorySearchLink(int year, int month, const QDateTime& now,
                                               const std::optional<QString>& categoryName);

}  // namespace quillet
