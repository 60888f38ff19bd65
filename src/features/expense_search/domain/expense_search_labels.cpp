/*
 * Formats dates and periods as short texts in the current language. The labels share small helpers
 * for month, day and year, and those that name today or yesterday compare against a `today`
 * supplied by the caller, so nothing here reads the clock. Relative names are tested before the
 * year, which matters around New Year: on 1 January, 31 December is still yesterday and shows no
 * year.
 */
#include "features/expense_search/domain/expense_search_labels.h"

#include "l10n/app_language.h"

namespace quillet::search {

namespace {

// No zero padding: 5 March gives "3/5".
QString monthDay(const QDate& day) { return QStringLiteral("%1/%2").arg(day.month()).arg(day.day()); }
QString shortYear(const QDate& day) { return QString::number(day.year() % 100); }

}  // namespace

QString weekdayName(const QDate& day) {
    static const Texts3 names[] = {
        {QStringLiteral("월"), QStringLiteral("月"), QStringLiteral("Mon")}, {QStringLiteral("화"), QStringLiteral("火"), QStringLiteral("Tue")},
        {QStringLiteral("수"), QStringLiteral("水"), QStringLiteral("Wed")}, {QStringLiteral("목"), QStringLiteral("木"), QStringLiteral("Thu")},
        {QStringLiteral("금"), QStringLiteral("金"), QStringLiteral("Fri")}, {QStringLiteral("토"), QStringLiteral("土"), QStringLiteral("Sat")},
        {QStringLiteral("일"), QStringLiteral("日"), QStringLiteral("Sun")},
    };
    // QDate numbers Monday 1 to Sunday 7, hence the minus one. The day must be valid, as an
    // invalid date has weekday 0 and no entry here. The table is built once, while current() is
    // called on every lookup.
    return names[day.dayOfWeek() - 1].current();
}

QString periodChipLabel(PeriodFilter period, const std::optional<QDateTime>& customStart,
                        const std::optional<QDateTime>& customEnd) {
    if (period != PeriodFilter::custom) return label(period);
    // Both bounds are needed for a range; with either missing the chip shows a prompt instead,
    // worded differently from the plain custom label.
    if (!customStart || !customEnd)
        return tr3(QStringLiteral("직접 선택"), QStringLiteral("期間を選択"), QStringLiteral("Custom range"));
    const QDate start = customStart->date();
    const QDate end = customEnd->date();
    // Only the dates are compared, so a range from midnight to 23:59:59 of one day shows as a
    // single date.
    if (start == end) return monthDay(start);
    if (start.year() == end.year()) return monthDay(start) + QLatin1Char('~') + monthDay(end);
    return shortYear(start) + QLatin1Char('.') + monthDay(start) + QLatin1Char('~') + shortYear(end) + QLatin1Char('.') +
           monthDay(end);
}

QString dayHeaderLabel(const QDate& day, const QDate& today) {
    if (day == today) return tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today"));
    if (day == today.addDays(-1)) return tr3(QStringLiteral("어제"), QStringLiteral("昨日"), QStringLiteral("Yesterday"));
    const QString w = weekdayName(day);
    const bool thisYear = day.year() == today.year();
    switch (currentLanguage()) {
        case AppLanguage::Korean:
            return (thisYear ? QString() : QStringLiteral("%1년 ").arg(day.year())) +
                   QStringLiteral("%1월 %2일 (%3)").arg(day.month()).arg(day.day()).arg(w);
        case AppLanguage::Japanese:
            return (thisYear ? QString() : QStringLiteral("%1年").arg(day.year())) +
                   QStringLiteral("%1月%2日（%3）").arg(day.month()).arg(day.day()).arg(w);
        case AppLanguage::English: break;
    }
    // English puts the year after the day: 5 March 2024 reads "3/5/2024 (Tue)" when seen from
    // another year.
    return monthDay(day) + (thisYear ? QString() : QStringLiteral("/%1").arg(day.year())) + QStringLiteral(" (%1)").arg(w);
}

QString shortDateLabel(const QDate& day, const QDate& today) {
    if (day == today) return tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today"));
    if (day == today.addDays(-1)) return tr3(QStringLiteral("어제"), QStringLiteral("昨日"), QStringLiteral("Yesterday"));
    if (day.year() == today.year()) return monthDay(day);
    // The line break sets the year above the date, so the label takes two lines.
    return QLatin1Char('\'') + shortYear(day) + QLatin1Char('\n') + monthDay(day);
}

}  // namespace quillet::search
