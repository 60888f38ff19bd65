/*
 * Turns a period or a pair of dates into the text shown in the chosen language. The period's mode
 * picks the form: a month, a bare year or, for weeks and custom spans, a day span. UTC or local
 * bounds are read as local dates first.
 */
#include "features/stats/domain/stats_period_label.h"

namespace quillet {

QString formatStatsMonthLabel(int year, int month, AppLanguage language) {
    // Both values go in as year, then month; the numbered places set the order, so "%2/%1" turns
    // 2025 and 3 into "3/2025".
    return Texts3{QStringLiteral("%1년 %2월"), QStringLiteral("%1年%2月"), QStringLiteral("%2/%1")}.in(language).arg(year).arg(month);
}

QString formatStatsPeriodLabel(const StatsPeriodRange& range, AppLanguage language) {
    const QDate start = range.start().toLocalTime().date();
    switch (range.mode()) {
        case StatsPeriodMode::monthly: return formatStatsMonthLabel(start.year(), start.month(), language);
        case StatsPeriodMode::yearly:
            return Texts3{QStringLiteral("%1년"), QStringLiteral("%1年"), QStringLiteral("%1")}.in(language).arg(start.year());
        case StatsPeriodMode::weekly:
        case StatsPeriodMode::custom: break;
    }
    return formatDaySpanLabel(start, range.end().toLocalTime().date(), language);
}

QString formatDaySpanLabel(const QDate& first, const QDate& last, AppLanguage language) {
    if (first.year() == last.year())
        return QStringLiteral("%1/%2 ~ %3/%4").arg(first.month()).arg(first.day()).arg(last.month()).arg(last.day());
    // The places follow argument order, not reading order: the English %1 and %4 are the years.
    const QString pattern = Texts3{QStringLiteral("%1년 %2/%3 ~ %4년 %5/%6"), QStringLiteral("%1年 %2/%3 ~ %4年 %5/%6"),
                                   QStringLiteral("%2/%3/%1 ~ %5/%6/%4")}
                                .in(language);
    return pattern.arg(first.year())
        .arg(first.month())
        .arg(first.day())
        .arg(last.year())
        .arg(last.month())
        .arg(last.day());
}

}  // namespace quillet
