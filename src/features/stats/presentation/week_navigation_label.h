#pragma once

#include "l10n/app_language.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quillet {

// What the weekly summary's header says under the month of the week shown:
// whether it is the current week, and otherwise how far it lies from it.
// Distances are counted in calendar days between the two Mondays, never in
// 24-hour steps: across a spring clock change the week before is only
// 6 days 23 hours away.
class WeekNavigationLabel {
public:
    // The Monday of now's week (the date; its time does not matter).
    static QDate thisMonday(const QDateTime& now);
    static bool isCurrentWeek(const QDateTime& weekStart, const QDateTime& now);
    // Whole weeks from the week start to this Monday, truncated towards zero:
    // 1 for last week, -1 for next week.
    static int weeksBefore(const QDateTime& weekStart, const QDateTime& now);
    // "지난 주", "2주 전", "다음 주" (and the Japanese and English forms); empty
    // for the current week and for weeks further ahead.
    static QString label(const QDateTime& weekStart, const QDateTime& now, AppLanguage language = currentLanguage());
};

}  // namespace quillet
