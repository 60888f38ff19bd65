/*
 * Builds the expense-search links of the category panels: a fixed path, then an optional category
 * filter, then the date span.
 */
#include "features/stats/presentation/desktop_category_search_query.h"

#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/presentation/cycle_label_helper.h"

#include <QUrl>

namespace quillet {

namespace {

QString searchLinkWith(const QString& key, const std::optional<QString>& value, const QString& span) {
    QString link = QStringLiteral("/expense/search?autoFocus=false");
    // Encoding keeps a separator inside a name from splitting the link: "A & B" travels as
    // "A%20%26%20B". A value that is present but empty still adds its key; an absent one adds
    // nothing.
    if (value) link += QStringLiteral("&") + key + QStringLiteral("=") + QString::fromLatin1(QUrl::toPercentEncoding(*value));
    return link + QStringLiteral("&") + span;
}

}  // namespace

QString desktopPeriodSearchQuery(const StatsPeriodRange& range) { return searchSpanQuery(range.start(), range.effectiveEnd()); }

QString desktopCalendarMonthSearchQuery(int year, int month, const QDateTime& now) {
    // Passing now is what cuts the current month short; a month already over keeps its last day.
    const StatsDateRange span = resolveLedgerRangeForCycle(calendarMonthCycle(year, month), now);
    return searchSpanQuery(span.start, span.end);
}

QString desktopPeriodCategorySearchLink(const StatsPeriodRange& range, const std::optional<QString>& categoryId) {
    return searchLinkWith(QStringLiteral("categoryId"), categoryId, desktopPeriodSearchQuery(range));
}

QString desktopCalendarMonthCategorySearchLink(int year, int month, const QDateTime& now,
                                               const std::optional<QString>& categoryName) {
    return searchLinkWith(QStringLiteral("category"), categoryName, desktopCalendarMonthSearchQuery(year, month, now));
}

}  // namespace quillet
