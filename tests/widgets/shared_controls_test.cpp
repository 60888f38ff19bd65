/*
 * Exercises small controls one at a time through their public calls: a confirm dialog, a swipe
 * row, category icons, a calculator keypad, entry field sizes and labels, and remembered keypad
 * heights. The first two involve coroutines. The dialog test turns the event loop by hand before
 * it reads the answer, while the swipe test supplies a confirm step that finishes at once, so its
 * result can be checked right after the click. The height test saves through one Preferences
 * object and loads a second memory from it.
 */
#include "shared/widgets/delete_confirm_dialog.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "widgets/calculator_keypad.h"
#include "widgets/category_icon.h"
#include "widgets/entry_field_metrics.h"
#include "widgets/entry_keypad_height_memory.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The outer optional tells whether the dialog has answered at all, the inner one what it answered:
// true, false, or nothing when it was dismissed. The pointer is written after the wait, so its
// target must still exist then.
QCoro::Task<> ask(QWidget* parent, std::optional<std::optional<bool>>* answer) {
    *answer = co_await DeleteConfirmDialog::show(parent, QStringLiteral("삭제"), QStringLiteral("정말요?"));
}

TEST(DeleteConfirmDialogTest, AnswersDeleteCancelOrNothing) {
    QWidget window;
    window.show();
    struct Case { const char* button; std::optional<bool> want; };
    // The case without a button name closes the dialog with Escape.
    for (const Case c : {Case{"delete_confirm_delete", true}, Case{"delete_confirm_cancel", false}, Case{nullptr, std::nullopt}}) {
        std::optional<std::optional<bool>> answer;
        // A QCoro task starts running when it is called, so the dialog already exists when it is
        // looked up on the next line.
        auto task = ask(&window, &answer);
        auto* dialog = window.findChild<DeleteConfirmDialog*>();
        ASSERT_TRUE(dialog);
        if (c.button) {
            dialog->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QApplication::processEvents();  // the awaiting task resumes on the next turn
        // Deferred deletes are sent explicitly, as processEvents does not handle them dependably
        // here. A closed dialog still waiting for its deletion could otherwise be the one found in
        // the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.want);
    }
}

TEST(SwipeableDeleteItemTest, DeletesOnlyAfterAConfirmedYes) {
    int deleted = 0;
    SwipeableDeleteItem disabled(new QLabel(QStringLiteral("row")), false, [&] { ++deleted; });
    disabled.resize(400, 50);
    disabled.show();
    // Drags 290 of the row's 400 pixels to the left, a long swipe that must still leave a disabled
    // row closed.
    QTest::mousePress(&disabled, Qt::LeftButton, {}, QPoint(390, 25));
    QTest::mouseMove(&disabled, QPoint(100, 25));
    QTest::mouseRelease(&disabled, Qt::LeftButton, {}, QPoint(100, 25));
    EXPECT_FALSE(disabled.isOpen());
    EXPECT_FALSE(disabled.action()->isVisible());

    std::optional<bool> reply = std::nullopt;
    SwipeableDeleteItem row(new QLabel(QStringLiteral("row")), true, [&] { ++deleted; });
    // The lambda reads reply by reference, so changing the variable later changes the answer of
    // the same row. It never suspends, which is why the outcome is settled when click returns.
    row.setConfirmDelete([&](QWidget*) -> QCoro::Task<std::optional<bool>> { co_return reply; });
    row.resize(400, 50);
    row.show();
    row.setOpen(true);
    EXPECT_TRUE(row.action()->isVisible());
    EXPECT_EQ(row.action()->width(), 88);  // 22 % of the row
    // No answer counts as a no: nothing is deleted, but the row closes all the same.
    row.action()->click();  // dismissed
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(row.isOpen());
    reply = true;
    row.setOpen(true);
    row.action()->click();
    EXPECT_EQ(deleted, 1);
}

TEST(CategoryIconTest, TileSizesAndFallback) {
    CategoryIcon tile(QStringLiteral("restaurant"), 20, true);
    // From an icon size of 20 the tile side is 50, 2.5 times as much, and the radius of 15 is 0.3
    // of that side.
    EXPECT_DOUBLE_EQ(tile.tileSide(), 50);
    EXPECT_DOUBLE_EQ(tile.tileRadius(), 15);
    EXPECT_EQ(tile.size(), QSize(50, 50));
    // An emoji resolves to a matching icon name, and a name that is not known falls back to the
    // three dots.
    EXPECT_EQ(CategoryIcon(QStringLiteral("🍕"), 20).resolvedIconName(), QStringLiteral("restaurant"));
    EXPECT_EQ(CategoryIcon(QStringLiteral("nope"), 20).resolvedIconName(), QStringLiteral("more_horiz"));
    // A missing name still gives a widget of the requested size, so a row's layout does not shift.
    EXPECT_EQ(CategoryIconSmall(std::nullopt, 16).size(), QSize(16, 16));
}

TEST(CalculatorKeypadTest, KeysSendTheirTokens) {
    CalculatorKeypad keypad;
    QStringList tokens;
    QObject::connect(&keypad, &CalculatorKeypad::keyPressed, [&](const QString& t) { tokens << t; });
    // The division sign is not ASCII, so the names are decoded as UTF-8. Each token equals the
    // object name without its calc_key_ prefix.
    for (const char* name : {"calc_key_7", "calc_key_000", "calc_key_backspace", "calc_key_close", "calc_key_done", "calc_key_÷"})
        keypad.findChild<QAbstractButton*>(QString::fromUtf8(name))->click();
    EXPECT_EQ(tokens, (QStringList{"7", "000", "backspace", "close", "done", "÷"}));
    // The total catches a key that was added or lost without being in the list above.
    EXPECT_EQ(keypad.findChildren<CalculatorKeyButton*>().size(), 20);
}

TEST(EntryFieldMetricsTest, RowsAndGrids) {
    // The figures fit one column for each full 120 of width and at least 3: 359 would give 2 and
    // is raised to 3, 480 gives 4 and 1000 gives 8. An infinite width and a width of 0 also give
    // 3.
    for (const auto& [width, columns] : std::vector<std::pair<double, int>>{{359, 3}, {360, 3}, {480, 4}, {1000, 8}, {INFINITY, 3}, {0, 3}})
        EXPECT_EQ(categorySelectColumnCount(width), columns) << width;
    EXPECT_DOUBLE_EQ(entryFieldLabelWidth(1, 400), 80);
    EXPECT_DOUBLE_EQ(entryFieldLabelWidth(1.5, 200), 84);
    EXPECT_TRUE(entryFieldStacksLabel(1, 180));
    EXPECT_DOUBLE_EQ(entryFieldScaleFactor(12), 1);
    EXPECT_DOUBLE_EQ(entryFieldScaleFactor(18), 1.2);
    const QDate today(2025, 3, 10);
    // One minute before midnight is still yesterday: calendar dates decide, not hours passed.
    EXPECT_EQ(desktopEntryDateLabel(QDateTime(QDate(2025, 3, 9), QTime(23, 59)), today), QStringLiteral("Yesterday"));
    // The same day and month a year earlier must not be taken for today.
    EXPECT_EQ(desktopEntryDateLabel(QDateTime(QDate(2024, 3, 10), QTime(9, 0)), today), QStringLiteral("2024-03-10"));
    EXPECT_EQ(desktopEntryTimeLabel(QDateTime(today, QTime(8, 5))), QStringLiteral("08:05"));
}

TEST(EntryKeypadHeightMemoryTest, SavedHeightOnlyGrowsFromRisingObservations) {
    test::TempDir dir;
    auto preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("p.json")));
    EntryKeypadHeightMemory memory;
    memory.load(preferences);
    const QSizeF window(1280, 800);
    int writes = 0;
    // Counts saves from here on; the count is compared before the test itself writes the older key
    // further down.
    QObject::connect(preferences.get(), &Preferences::changed, [&](const QString&) { ++writes; });
    // Five observations end in two saves. The 280 here and the 300 on the next line come after 310
    // and do not lower it.
    for (double h : {120.0, 250.0, 310.0, 280.0}) memory.observe(window, h);
    memory.observe(window, 300);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(memory.observedFor(window), 310);
    // The key carries the window size, so each size keeps a height of its own.
    EXPECT_EQ(preferences->getDouble(QStringLiteral("saved_keyboard_height@1280x800")), 310);
    // The older key has no size in it. It is offered as a fallback for the portrait window only,
    // and the sized value of 310 stays in force for the other.
    preferences->setDouble(QStringLiteral("saved_keyboard_height"), 300);
    EntryKeypadHeightMemory reloaded;
    reloaded.load(preferences);
    EXPECT_EQ(reloaded.observedFor(window), 310);
    EXPECT_FALSE(reloaded.legacyFallbackFor(window));  // landscape
    EXPECT_EQ(reloaded.legacyFallbackFor(QSizeF(800, 1280)), 300);
}

}  // namespace
}  // namespace quillet
