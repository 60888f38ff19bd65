/*
 * Drives a month selector with clicks and key presses and compares what it reports with the month
 * expected, then checks its texts in three languages. The selector's callback stores the reported
 * month in the fixture's `picked`, where a test reads the latest report. The tests then play the
 * owner: they hand a month back with `setMonth`, or build a new selector with `make`.
 */
#include "features/stats/domain/stats_entry_type.h"
#include "features/stats/domain/stats_period_mode.h"
#include "features/stats/presentation/desktop/calendar_month_selector.h"

#include "platform/clock/fake_clock.h"
#include "support/scoped_language.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace quillet::test {
namespace {

// The shared ledger's month selector on 16 April 2025: it reports the
// month picked and leaves the month shown to its owner.
class CalendarMonthSelectorTest : public ::testing::Test {
protected:
    // Replaces the selector and destroys the one before it, so a reference from an earlier call
    // must not be kept. `picked` is left as it was: a test that expects no report has to reset it
    // first.
    CalendarMonthSelector& make(int year, int month) {
        selector = std::make_unique<CalendarMonthSelector>(year, month, [this](int y, int m) { picked = std::pair(y, m); });
        return *selector;
    }

    // Makes April 2025 the current month, the last one the selector may reach. Declared before
    // `selector`, it outlives the widget, since members are destroyed in reverse order.
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    ScopedLanguage korean{AppLanguage::Korean};
    std::optional<std::pair<int, int>> picked;
    std::unique_ptr<CalendarMonthSelector> selector;
};

TEST_F(CalendarMonthSelectorTest, StepsAcrossYearsAndStopsAtTheCurrentMonth) {
    make(2025, 1).previousButton()->click();
    EXPECT_EQ(picked, std::pair(2024, 12));
    EXPECT_TRUE(selector->nextButton()->isEnabled());
    EXPECT_FALSE(selector->todayChip()->isHidden());
    // The chip reports the clock's month, not a neighbour of the month shown.
    selector->todayChip()->click();
    EXPECT_EQ(picked, std::pair(2025, 4));

    make(2024, 12).nextButton()->click();
    EXPECT_EQ(picked, std::pair(2025, 1));

    // The current month: no next, no chip; previous stays.
    picked.reset();
    make(2025, 4);
    EXPECT_FALSE(selector->nextButton()->isEnabled());
    EXPECT_TRUE(selector->todayChip()->isHidden());
    EXPECT_TRUE(selector->previousButton()->isEnabled());
    // The keys must be as idle as the disabled button. `picked` was reset above, so an old report
    // can't hide a new one.
    QTest::keyClick(selector.get(), Qt::Key_Right);
    QTest::keyClick(selector.get(), Qt::Key_PageDown);
    EXPECT_FALSE(picked);
    QTest::keyClick(selector.get(), Qt::Key_Left);
    EXPECT_EQ(picked, std::pair(2025, 3));
    // Handed back by the owner, the month moves and next comes back.
    selector->setMonth(2025, 3);
    EXPECT_TRUE(selector->nextButton()->isEnabled());
    // The key goes to a child button, yet must still step the selector: March forward to April.
    QTest::keyClick(selector->previousButton(), Qt::Key_PageDown);
    EXPECT_EQ(picked, std::pair(2025, 4));
}

TEST_F(CalendarMonthSelectorTest, LabelsAndTooltipsInEachLanguage) {
    struct Case {
        AppLanguage language;
        QString label;
        QString previous;
        QString next;
        QString today;
    };
    const Case cases[] = {
        {AppLanguage::Korean, QStringLiteral("2025년 3월"), QStringLiteral("이전 달"), QStringLiteral("다음 달"), QStringLiteral("오늘")},
        {AppLanguage::Japanese, QStringLiteral("2025年3月"), QStringLiteral("前月"), QStringLiteral("翌月"), QStringLiteral("今日")},
        {AppLanguage::English, QStringLiteral("3/2025"), QStringLiteral("Previous month"), QStringLiteral("Next month"),
         QStringLiteral("Today")},
    };
    for (const Case& c : cases) {
        // Set before `make`, so that the selector is built under this language.
        ScopedLanguage language(c.language);
        make(2025, 3);
        EXPECT_EQ(selector->label()->text(), c.label);
        EXPECT_EQ(selector->previousButton()->toolTip(), c.previous);
        EXPECT_EQ(selector->nextButton()->toolTip(), c.next);
        EXPECT_EQ(selector->todayChip()->text(), c.today);
    }
    // These give the enum's type and value name, not a translated text.
    EXPECT_EQ(statsEntryTypeText(StatsEntryType::income), QStringLiteral("StatsEntryType.income"));
    EXPECT_EQ(statsQuickChipText(StatsQuickChip::last6Months), QStringLiteral("StatsQuickChip.last6Months"));
}

}  // namespace
}  // namespace quillet::test
