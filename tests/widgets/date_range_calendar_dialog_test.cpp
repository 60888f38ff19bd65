/*
 * Drives the date range dialog by calling clickDay directly and follows its start, end, label and
 * calendar marking. The steps build on one another: a finished range, a new first click, a second
 * click, an ignored day and another fresh start.
 */
#include "widgets/date_range_calendar_dialog.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(DateRangeCalendarDialogTest, TwoClicksMarkARangeInEitherOrder) {
    const QDate first(2000, 1, 1);
    const QDate last(2026, 3, 31);
    // The first two dates limit what can be chosen; the last two are the range shown at the start.
    DateRangeCalendarDialog dialog(first, last, QDate(2026, 2, 12), QDate(2026, 3, 14));
    EXPECT_EQ(dialog.start(), QDate(2026, 2, 12));
    EXPECT_EQ(dialog.end(), QDate(2026, 3, 14));
    EXPECT_EQ(dialog.calendar()->maximumDate(), last);
    auto* confirm = dialog.findChild<QPushButton*>("date_range_confirm");
    ASSERT_TRUE(confirm);

    // The dialog opened with a complete range, so this click begins a new one, which for now is a
    // single day.
    dialog.clickDay(QDate(2026, 3, 15));
    EXPECT_EQ(dialog.start(), QDate(2026, 3, 15));
    EXPECT_EQ(dialog.end(), QDate(2026, 3, 15));
    dialog.clickDay(QDate(2026, 3, 3));  // before the first click: it becomes the start
    EXPECT_EQ(dialog.start(), QDate(2026, 3, 3));
    EXPECT_EQ(dialog.end(), QDate(2026, 3, 15));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("date_range_label")->text(), "2026. 3. 3 ~ 2026. 3. 15");
    // 9 March lies between the 3rd and the 15th, so its cell has a visible background.
    EXPECT_EQ(dialog.calendar()->dateTextFormat(QDate(2026, 3, 9)).background().color().alpha() > 0, true);

    dialog.clickDay(QDate(2026, 4, 2));  // past the last selectable day: ignored
    EXPECT_EQ(dialog.end(), QDate(2026, 3, 15));
    dialog.clickDay(QDate(2026, 3, 20));  // a third click starts again
    EXPECT_EQ(dialog.start(), QDate(2026, 3, 20));
    EXPECT_EQ(dialog.end(), QDate(2026, 3, 20));
    // The range is now 20 March alone, and the marking of the old days must be gone.
    EXPECT_TRUE(dialog.calendar()->dateTextFormat(QDate(2026, 3, 9)).background().style() == Qt::NoBrush);
}

}  // namespace
}  // namespace quillet
