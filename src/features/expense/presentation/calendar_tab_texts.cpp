/*
 * Builds the calendar tab's labels, titles and counts from fixed Korean patterns.
 */
#include "features/expense/presentation/calendar_tab_texts.h"

#include "core/time/date_pattern.h"

#include <QLocale>

namespace quillet::calendar_text {

const QStringList& weekdayLabels() {
    // With Sunday first, a date's dayOfWeek() % 7 is its index here, since Qt counts Sunday as 7.
    static const QStringList labels{QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                    QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
    return labels;
}

QString monthTitle(const QDate& month) { return QStringLiteral("%1년 %2월").arg(month.year()).arg(month.month()); }

QString dayTitle(const QDate& day) {
    // The locale is passed explicitly so that the weekday does not depend on the application's
    // own.
    return formatDatePattern(day, QStringLiteral("M월 d일 (E)"), QLocale(QLocale::Korean, QLocale::SouthKorea));
}

QString expenseCount(int count) { return QString::number(count) + QStringLiteral("건"); }

}  // namespace quillet::calendar_text
