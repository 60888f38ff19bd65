/*
 * Opens the dialog for a custom statistics period, works it as a user would and checks the range
 * it closes with. The fixture's `run` starts the dialog's task, hands the visible dialog to the
 * test's action and then waits for the result, so an action has to close the dialog in the end. A
 * range can come from a quick chip at once, or from a calendar opened on top, whose limits
 * `pickerBounds` works out. Leaving without a choice gives no range.
 */
#include "features/stats/presentation/widgets/custom_period_dialog.h"

#include "core/time/calendar.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/visible_dialog.h"
#include "theme/app_theme.h"
#include "widgets/date_range_calendar_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The default time lies well inside the day, so a range that took over the time of `now` would not
// match.
QDateTime moment(int year, int month, int day, int hour = 16, int minute = 45) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}
// Both days count in full: from the start of the first to the end of the last.
StatsDateRange days(QDate first, QDate last) { return {calendar::startOfDay(first), calendar::endOfDay(last)}; }

class CustomPeriodDialogTest : public ::testing::Test {
protected:
    CustomPeriodDialogTest() { AppTheme::apply(*qApp, false); }

    // Opens the dialog, lets `act` work on it and gives what it closed with.
    template <typename Act>
    std::optional<StatsDateRange> run(const QDateTime& now, std::optional<QDateTime> earliest,
                                      std::optional<StatsDateRange> current, Act act) {
        // The task runs up to its first wait as soon as it is called, so the dialog can be looked
        // up right after.
        QCoro::Task<std::optional<StatsDateRange>> task = showStatsCustomPeriodDialog(&host, earliest, current, now);
        CustomPeriodDialog* dialog = visibleDialog<CustomPeriodDialog>(host);
        // An EXPECT with a check after it, because ASSERT returns without a value and can't be
        // used in a function that gives one.
        EXPECT_TRUE(dialog);
        if (dialog) act(*dialog);
        // Waits until the dialog has closed. An action that leaves it open would leave the test
        // waiting here.
        return awaitTask(std::move(task));
    }
    // Finds a button by its object name, so it works in any language. It returns nothing because
    // ASSERT needs that.
    static void click(QWidget& dialog, const char* name) {
        auto* button = dialog.findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        button->click();
    }

    ScopedLanguage english{AppLanguage::English};
    QWidget host;
};

TEST_F(CustomPeriodDialogTest, EachQuickChipClosesWithItsRangeEndingToday) {
    struct Case {
        const char* chip;
        QDateTime now;
        StatsDateRange want;
    };
    // The range starts the day after the same date so many months back: from 15 March back to 15
    // February, so the 16th. A month too short gives its last day: from 31 March back to 28
    // February, so 1 March. The same holds for 31 May less three months and 31 August less six.
    const Case cases[] = {
        {"stats_quick_chip_last1Month", moment(2025, 3, 15), days({2025, 2, 16}, {2025, 3, 15})},
        {"stats_quick_chip_last1Month", moment(2025, 3, 31), days({2025, 3, 1}, {2025, 3, 31})},
        {"stats_quick_chip_last3Months", moment(2025, 5, 31), days({2025, 3, 1}, {2025, 5, 31})},
        {"stats_quick_chip_last6Months", moment(2025, 8, 31), days({2025, 3, 1}, {2025, 8, 31})},
        {"stats_quick_chip_thisYear", moment(2025, 3, 15), days({2025, 1, 1}, {2025, 3, 15})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(run(c.now, std::nullopt, std::nullopt, [&](QWidget& dialog) { click(dialog, c.chip); }), c.want);
    }
}

TEST_F(CustomPeriodDialogTest, PickDatesOffersTheDataDaysUpToTodayWithTheCurrentRangeCut) {
    const QDateTime now = moment(2025, 4, 16);
    struct Case {
        const char* what;
        std::optional<QDateTime> earliest;
        std::optional<StatsDateRange> current;
        QDate first;
        std::optional<std::pair<QDate, QDate>> initial;
    };
    // The first day is the earliest data day, but not later than today; without data it is 1
    // January five years back. The current range is cut to those limits, and is dropped when no
    // day of it is left.
    const Case cases[] = {
        {"no data: five years back", std::nullopt, std::nullopt, {2020, 1, 1}, std::nullopt},
        {"data from a day", moment(2023, 7, 25, 9), std::nullopt, {2023, 7, 25}, std::nullopt},
        {"data dated in the future", moment(2025, 6, 1), std::nullopt, {2025, 4, 16}, std::nullopt},
        {"a range within the bounds", moment(2023, 7, 25), days({2024, 2, 3}, {2024, 3, 9}), {2023, 7, 25},
         std::make_pair(QDate(2024, 2, 3), QDate(2024, 3, 9))},
        {"a range beyond both ends is cut", moment(2024, 1, 10), days({2023, 12, 1}, {2025, 5, 31}), {2024, 1, 10},
         std::make_pair(QDate(2024, 1, 10), QDate(2025, 4, 16))},
        {"a range wholly before the data", moment(2024, 1, 10), days({2023, 11, 1}, {2023, 12, 31}), {2024, 1, 10},
         std::nullopt},
        {"a range wholly after today", std::nullopt, days({2025, 5, 1}, {2025, 5, 31}), {2020, 1, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CustomPeriodDialog::PickerBounds want{c.first, QDate(2025, 4, 16), c.initial};
        EXPECT_EQ(CustomPeriodDialog::pickerBounds(now, c.earliest, c.current), want);
    }

    // The calendar opens on those bounds; its range closes the dialog.
    const auto chosen = run(now, moment(2024, 1, 10), days({2023, 12, 1}, {2025, 5, 31}), [&](QWidget& dialog) {
        // The calendar opens above the period dialog, which stays open beneath it.
        click(dialog, "stats_custom_period_pick_dates");
        auto* calendar = visibleDialog<DateRangeCalendarDialog>(dialog);
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->calendar()->minimumDate(), QDate(2024, 1, 10));
        EXPECT_EQ(calendar->calendar()->maximumDate(), QDate(2025, 4, 16));
        EXPECT_EQ(calendar->start(), QDate(2024, 1, 10));
        EXPECT_EQ(calendar->end(), QDate(2025, 4, 16));
        // Clicked with the later day first: the range must still come out in date order. The first
        // click also has to replace the range already marked.
        calendar->clickDay(QDate(2025, 4, 2));
        calendar->clickDay(QDate(2025, 3, 20));
        calendar->accept();
    });
    EXPECT_EQ(chosen, days({2025, 3, 20}, {2025, 4, 2}));

    // Without a range left, nothing is marked and nothing can be confirmed yet.
    run(now, moment(2024, 1, 10), days({2023, 11, 1}, {2023, 12, 31}), [&](QWidget& dialog) {
        click(dialog, "stats_custom_period_pick_dates");
        auto* calendar = visibleDialog<DateRangeCalendarDialog>(dialog);
        ASSERT_TRUE(calendar);
        EXPECT_FALSE(calendar->hasRange());
        EXPECT_FALSE(calendar->findChild<QPushButton*>("date_range_confirm")->isEnabled());
        // Closes the calendar first and then the dialog under it, or `run` would not return.
        calendar->reject();
        static_cast<QDialog&>(dialog).reject();
    });
}

TEST_F(CustomPeriodDialogTest, CancelDismissalAndADismissedCalendarGiveNothing) {
    const QDateTime now = moment(2025, 4, 16);
    // A current range is passed here to show that cancelling gives nothing, not the range that was
    // there.
    EXPECT_EQ(run(now, std::nullopt, days({2025, 4, 1}, {2025, 4, 10}),
                  [](QWidget& dialog) { click(dialog, "stats_custom_period_cancel"); }),
              std::nullopt);
    EXPECT_EQ(run(now, std::nullopt, std::nullopt, [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); }),
              std::nullopt);
    // Dismissing the calendar leaves the dialog open for another choice.
    const auto chosen = run(now, std::nullopt, std::nullopt, [&](QWidget& dialog) {
        click(dialog, "stats_custom_period_pick_dates");
        auto* calendar = visibleDialog<DateRangeCalendarDialog>(dialog);
        ASSERT_TRUE(calendar);
        calendar->reject();
        // Waits for the calendar to go and then handles the events left over, so a dialog that
        // wrongly closed along with it would be noticed by the next check.
        processEventsUntil([&] { return !calendar->isVisible(); });
        QApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "stats_quick_chip_thisYear");
    });
    EXPECT_EQ(chosen, days({2025, 1, 1}, {2025, 4, 16}));
}

TEST_F(CustomPeriodDialogTest, TheCalendarSpeaksTheScreensLanguage) {
    for (const auto& [language, code] : kScreenshotLanguages) {
        // Takes the place of the fixture's English before the dialog is built.
        ScopedLanguage scoped(language);
        run(moment(2025, 4, 16), std::nullopt, std::nullopt, [&](QWidget& dialog) {
            click(dialog, "stats_custom_period_pick_dates");
            auto* calendar = visibleDialog<DateRangeCalendarDialog>(dialog);
            ASSERT_TRUE(calendar);
            // Goes from the calendar's locale back to a language, so the region of the locale
            // needn't be spelled out here.
            EXPECT_EQ(languageForLocale(calendar->calendar()->locale()), language) << code;
            EXPECT_EQ(calendar->calendar()->minimumDate(), QDate(2020, 1, 1));
            // Both are closed on each pass, so the next language starts with no dialog open on the
            // shared host.
            calendar->reject();
            static_cast<QDialog&>(dialog).reject();
        });
    }
}

}  // namespace
}  // namespace quillet::test
