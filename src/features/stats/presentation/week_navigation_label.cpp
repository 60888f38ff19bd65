/*
 * Names a week by its distance from the current one. Everything rests on thisMonday():
 * isCurrentWeek() compares dates with it, and weeksBefore() counts from it for label().
 */
#include "features/stats/presentation/week_navigation_label.h"

#include "core/time/calendar.h"

namespace quillet {

QDate WeekNavigationLabel::thisMonday(const QDateTime& now) {
    const QDate today = now.date();
    // Qt numbers Monday 1 to Sunday 7, so Wednesday goes back 2 days and Sunday 6.
    return today.addDays(-(today.dayOfWeek() - 1));
}

bool WeekNavigationLabel::isCurrentWeek(const QDateTime& weekStart, const QDateTime& now) {
    return weekStart.date() == thisMonday(now);
}

int WeekNavigationLabel::weeksBefore(const QDateTime& weekStart, const QDateTime& now) {
    // Integer division truncates towards zero, as the label's rule wants.
    return int(calendar::daysBetween(weekStart.date(), thisMonday(now)) / 7);
}

QString WeekNavigationLabel::label(const QDateTime& weekStart, const QDateTime& now, AppLanguage language) {
    const int weeks = weeksBefore(weekStart, now);
    if (weeks == 1) return Texts3{QStringLiteral("지난 주"), QStringLiteral("先週"), QStringLiteral("Last week")}.in(language);
    if (weeks == -1) return Texts3{QStringLiteral("다음 주"), QStringLiteral("来週"), QStringLiteral("Next week")}.in(language);
    if (weeks >= 2)
        return QString::number(weeks) + Texts3{QStringLiteral("주 전"), QStringLiteral("週間前"), QStringLiteral("w ago")}.in(language);
    // Reached for 0 and for -2 and below.
    return {};
}

}  // namespace quillet
