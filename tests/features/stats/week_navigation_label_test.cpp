#include "features/stats/presentation/week_navigation_label.h"

#include "features/stats/domain/weekly_summary_service.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

QDateTime localAt(int year, int month, int day, int hour = 0) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// The label of the week `weeksBack` Mondays before now's week (negative: ahead),
// with the week start stepped by calendar date as the view model does.
QString labelOf(const QDateTime& now, int weeksBack, AppLanguage language) {
    const QDateTime weekStart = WeeklySummaryService::stepWeeks(WeeklySummaryService::getWeekStart(now), -weeksBack);
    return WeekNavigationLabel::label(weekStart, now, language);
}

// New York moves its clocks on Sunday 9 March 2025 (a 23-hour day) and
// Sunday 2 November 2025 (25 hours): a week that holds the spring change is
// 6 days 23 hours long, which a count of whole 24-hour days takes for 6 days.
TEST(WeekNavigationLabelTest, LabelsCountCalendarDaysInEveryLanguageAcrossClockChanges) {
    ScopedTimeZone newYork("America/New_York");
    struct Case {
        const char* what;
        QDateTime now;
        int weeksBack;
        const char* ko;
        const char* ja;
        const char* en;
    };
    const Case cases[] = {
        {"current week", localAt(2025, 4, 16, 14), 0, "", "", ""},
        {"last week", localAt(2025, 4, 16, 14), 1, "지난 주", "先週", "Last week"},
        {"two weeks back", localAt(2025, 4, 16, 14), 2, "2주 전", "2週間前", "2w ago"},
        {"three weeks back", localAt(2025, 4, 16, 14), 3, "3주 전", "3週間前", "3w ago"},
        {"next week", localAt(2025, 4, 16, 14), -1, "다음 주", "来週", "Next week"},
        {"two weeks ahead", localAt(2025, 4, 16, 14), -2, "", "", ""},
        // Now just after the spring change: the Mondays before lie in winter time.
        {"spring: current week", localAt(2025, 3, 10, 0), 0, "", "", ""},
        {"spring: last week", localAt(2025, 3, 12, 9), 1, "지난 주", "先週", "Last week"},
        {"spring: two weeks back", localAt(2025, 3, 12, 9), 2, "2주 전", "2週間前", "2w ago"},
        {"spring: three weeks back", localAt(2025, 3, 16, 23), 3, "3주 전", "3週間前", "3w ago"},
        {"spring: next week", localAt(2025, 3, 3, 0), -1, "다음 주", "来週", "Next week"},
        // Now just after the autumn change.
        {"autumn: current week", localAt(2025, 11, 3, 0), 0, "", "", ""},
        {"autumn: last week", localAt(2025, 11, 5, 9), 1, "지난 주", "先週", "Last week"},
        {"autumn: two weeks back", localAt(2025, 11, 5, 9), 2, "2주 전", "2週間前", "2w ago"},
        {"autumn: three weeks back", localAt(2025, 11, 9, 23), 3, "3주 전", "3週間前", "3w ago"},
        {"autumn: next week", localAt(2025, 10, 27, 0), -1, "다음 주", "来週", "Next week"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labelOf(c.now, c.weeksBack, AppLanguage::Korean), QString::fromUtf8(c.ko));
        EXPECT_EQ(labelOf(c.now, c.weeksBack, AppLanguage::Japanese), QString::fromUtf8(c.ja));
        EXPECT_EQ(labelOf(c.now, c.weeksBack, AppLanguage::English), QString::fromUtf8(c.en));
        const QDateTime weekStart = WeeklySummaryService::stepWeeks(WeeklySummaryService::getWeekStart(c.now), -c.weeksBack);
        EXPECT_EQ(WeekNavigationLabel::isCurrentWeek(weekStart, c.now), c.weeksBack == 0);
    }
}

// This Monday carries over month and year boundaries.
TEST(WeekNavigationLabelTest, ThisMondayCrossesMonthAndYearBoundaries) {
    EXPECT_EQ(WeekNavigationLabel::thisMonday(localAt(2025, 4, 16, 14)), QDate(2025, 4, 14));
    EXPECT_EQ(WeekNavigationLabel::thisMonday(localAt(2025, 3, 2, 10)), QDate(2025, 2, 24));
    EXPECT_EQ(WeekNavigationLabel::thisMonday(localAt(2026, 1, 1, 10)), QDate(2025, 12, 29));
    EXPECT_EQ(WeekNavigationLabel::thisMonday(localAt(2025, 4, 14, 0)), QDate(2025, 4, 14));
}

}  // namespace
}  // namespace quillet::test
