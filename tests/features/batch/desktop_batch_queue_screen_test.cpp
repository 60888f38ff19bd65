/*
 * Drives the desktop queue screen with real clicks, keys and drops, and checks what it shows,
 * together with the day grouping and amount texts behind its rows. Items are either enqueued
 * ready-made or come from dropped pictures that the development backend reads. Widgets are found
 * by object name. Much of the work finishes later in the event loop, so tests process events until
 * a condition holds before they check. A save is started as a task rather than awaited, because it
 * waits for a dialog that the test itself must answer.
 */
#include "batch_queue_page_test_env.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "features/batch/presentation/batch_queue_day_groups.h"
#include "features/batch/presentation/desktop/batch_queue_list_model.h"
#include "features/batch/presentation/desktop/batch_queue_row_delegate.h"
#include "features/batch/presentation/desktop/desktop_batch_queue_screen.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Stands in for the entry page in queue-edit mode: it closes at once with
// the scripted correction.
class ScriptedEntryPage : public QWidget {
public:
    ScriptedEntryPage(DesktopNavigator& navigator, QVariantMap arguments, std::function<QVariant(const QVariantMap&)> answer) {
        // Queued, so the page closes only after its constructor has returned and the event loop
        // runs again; popping from inside the constructor would act before the navigator has
        // received the page. With `this` as context, Qt drops the call if the page is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [&navigator, arguments, answer] { navigator.pop(answer(arguments)); }, Qt::QueuedConnection);
    }
};

class DesktopBatchQueueScreenTest : public BatchQueuePageTestBase {
protected:
    void SetUp() override {
        BatchQueuePageTestBase::SetUp();
        AppTheme::apply(*qApp, false);
    }
    // Given a fixed size, shown and run through the event loop once, so that the rows have been
    // laid out before a test asks for their rectangles.
    std::unique_ptr<DesktopBatchQueueScreen> openScreen() {
        auto screen = std::make_unique<DesktopBatchQueueScreen>(*container);
        screen->resize(1100, 720);
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    template <typename T = QWidget>
    static T* part(QWidget& screen, const QString& name) {
        // Null when no descendant has both this name and this type, so tests assert on the result
        // where a part appears only in certain states.
        return screen.findChild<T*>(name);
    }
    static bool shown(QWidget& screen, const QString& name) {
        QWidget* widget = part(screen, name);
        // Asks whether the part would be seen within the screen, whatever the state of the window
        // around it. A part that does not exist counts as not shown, so a false answer covers
        // hidden and missing alike.
        return widget && widget->isVisibleTo(&screen);
    }
    static QString snackText(QWidget& area) {
        // Searched from the top-level window, as the message need not be a child of the area
        // passed in. Without a visible message the result is an empty text.
        auto* snack = area.window()->findChild<SnackMessage*>(QStringLiteral("snack_message"));
        return snack && snack->isVisible() ? snack->text() : QString();
    }
    static QRect rowRect(DesktopBatchQueueScreen& screen, const QString& id) {
        // In the coordinates of the list's viewport, the same ones that clickRow expects. Looking
        // the row up by id keeps tests independent of the sort order; the id must be in the list.
        return screen.list()->visualRect(screen.listModel()->index(screen.listModel()->rowOf(id)));
    }
    static void clickRow(DesktopBatchQueueScreen& screen, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(screen.list()->viewport(), button, {}, at);
        QApplication::processEvents();
        // A second round, for work that the first one only sets off.
        QApplication::processEvents();
    }
    // Sends the enter and drop events straight to the widget, without a system drag. sendEvent
    // returns only after the event was handled, so the mime data may live on the stack.
    static void drop(QWidget& area, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const QPoint at = area.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &dropped);
    }
    static QDialog* openDialog(QWidget& screen, const QString& name) {
        QDialog* dialog = nullptr;
        processEventsUntil([&] {
            // Looked up anew on each turn, since the dialog may not exist yet at the first. If it
            // never appears the result is null or a hidden dialog, which callers rule out before
            // going on.
            dialog = screen.findChild<QDialog*>(name);
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
};

TEST_F(DesktopBatchQueueScreenTest, TheEmptyAndTheFilledQueue) {
    // Lives until the end of the test, as the texts below are compared in English.
    ScopedLanguage english(AppLanguage::English);
    auto screen = openScreen();
    EXPECT_EQ(part<QLabel>(*screen, "batch_queue_title")->text(), "Register Expenses");
    EXPECT_TRUE(shown(*screen, "batch_queue_empty"));
    EXPECT_FALSE(shown(*screen, "batch_queue_preview"));
    for (const char* action : {"batch_queue_add", "batch_queue_select_all", "batch_queue_delete", "batch_queue_save_all"})
        EXPECT_FALSE(shown(*screen, action)) << action;

    BatchImageItem failed = completed("f", 0);
    failed.status = BatchImageStatus::failed;
    // completed() always supplies parsed data, so it is removed to make this look like an item
    // whose reading failed.
    failed.parsedData = nullptr;
    failed.errorMessage = QStringLiteral("No payment found");
    BatchImageItem merged = completed("b", 2000, "Bakery");
    merged.linkedSources = {LinkedSource{.sourceType = PaymentSourceType::gallery}, LinkedSource{.sourceType = PaymentSourceType::gallery}};
    enqueue({completed("a", 12345.6, "Mart"), merged, failed});
    QApplication::processEvents();
    EXPECT_EQ(part<QLabel>(*screen, "batch_queue_title")->text(), "Register expenses (3)");
    EXPECT_FALSE(shown(*screen, "batch_queue_select_all"));  // all three arrive ticked
    EXPECT_TRUE(shown(*screen, "batch_queue_delete"));
    // The failed item is ticked and counted in the title, but it has nothing to save: 3 items, 2
    // to save.
    EXPECT_EQ(part<QPushButton>(*screen, "batch_queue_save_all")->text(), "Save all (2)");
    EXPECT_TRUE(shown(*screen, "batch_queue_no_selection"));
    // The items are dated 2026-03-09 and the fixture's clock stands at 2026-03-10.
    EXPECT_EQ(screen->listModel()->rowAt(0).headerText, "Yesterday");

    // A click on the tick box unticks; a click elsewhere previews.
    clickRow(*screen, BatchQueueRowDelegate::checkRect(rowRect(*screen, "a")).center());
    EXPECT_FALSE(screen->controller().isSelected("a"));
    EXPECT_TRUE(shown(*screen, "batch_queue_select_all"));
    // With "a" unticked, "b" is the only ticked item that can be saved.
    EXPECT_EQ(part<QPushButton>(*screen, "batch_queue_save_all")->text(), "Save all (1)");
    clickRow(*screen, rowRect(*screen, "a").center());
    ASSERT_TRUE(part<QLabel>(*screen, "batch_queue_preview_store"));
    EXPECT_EQ(part<QLabel>(*screen, "batch_queue_preview_store")->text(), "Mart");
    // The preview rounds 12345.6 up. The sign follows the configured currency, not the language.
    EXPECT_EQ(part<QLabel>(*screen, "batch_queue_preview_amount")->text(), "12,346원");
    EXPECT_TRUE(shown(*screen, "batch_queue_enter_manually"));
    clickRow(*screen, rowRect(*screen, "b").center());
    ASSERT_TRUE(part<QLabel>(*screen, "batch_queue_linked_title"));
    EXPECT_EQ(part<QLabel>(*screen, "batch_queue_linked_title")->text(), "병합된 알림 (+2)");
    // One card for each linked source, matching the +2 in the title.
    EXPECT_EQ(screen->findChildren<QFrame*>("batch_queue_linked_card").size(), 2);
    clickRow(*screen, rowRect(*screen, "f").center());
    // Manual correction needs a read result to start from, so the failed item shows its error
    // instead.
    EXPECT_FALSE(shown(*screen, "batch_queue_enter_manually"));
    ASSERT_TRUE(part<QLabel>(*screen, "batch_queue_preview_error"));
    EXPECT_EQ(part<QLabel>(*screen, "batch_queue_preview_error")->text(), "No payment found");

    // The context menu offers editing only for a read item.
    clickRow(*screen, rowRect(*screen, "f").center(), Qt::RightButton);
    ASSERT_TRUE(screen->contextMenu());
    QStringList values;
    for (QAction* action : screen->contextMenu()->actions()) values << action->data().toString();
    EXPECT_EQ(values, QStringList({"delete"}));
    // Closed before the next right click, so that the actions read below belong to the menu for
    // "a".
    screen->contextMenu()->close();
    clickRow(*screen, rowRect(*screen, "a").center(), Qt::RightButton);
    values.clear();
    for (QAction* action : screen->contextMenu()->actions()) values << action->data().toString();
    EXPECT_EQ(values, QStringList({"edit", "delete"}));
    // Deleting the previewed item through the menu leaves the hint.
    clickRow(*screen, rowRect(*screen, "f").center());
    clickRow(*screen, rowRect(*screen, "f").center(), Qt::RightButton);
    // Delete is the last entry, as the lists above show. The menu deletes at once, while the key
    // further down asks first.
    screen->contextMenu()->actions().last()->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return queue().state().size() == 2; }));
    EXPECT_TRUE(shown(*screen, "batch_queue_no_selection"));

    // Delete with the key asks with the count of ticked items.
    screen->list()->setFocus();
    QTest::keyClick(screen->list(), Qt::Key_Delete);
    auto* confirm = dynamic_cast<DeleteConfirmDialog*>(openDialog(*screen, QString()));
    ASSERT_TRUE(confirm);
    // "a" was unticked earlier and "f" is already deleted, so "b" is the one item left to delete.
    // The previewed or clicked row plays no part in this count.
    EXPECT_EQ(part<QLabel>(*confirm, "delete_confirm_message")->text(), "Delete 1 items?");
    QTest::mouseClick(part<QPushButton>(*confirm, "delete_confirm_delete"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return queue().state().size() == 1; }));
    EXPECT_EQ(queueIds(), QStringList({"a"}));
}

TEST_F(DesktopBatchQueueScreenTest, DaysAndAmountsAreWrittenByTheRulesOfEachLanguage) {
    const QDate today(2026, 3, 10);
    struct KeyCase {
        QString parsedDate;
        QString key;
    };
    // The year passed in completes a date without one, so "3/5" becomes 2026-03-05. A time after
    // the date is cut off. "5" and the empty text give no date, and the item falls back to the day
    // it was captured, 2026-03-09.
    const KeyCase keys[] = {
        {"2024-03-05 13:20", "2024-03-05"}, {"3/5", "2026-03-05"}, {"5", "2026-03-09"}, {"", "2026-03-09"},
    };
    for (const KeyCase& c : keys) {
        BatchImageItem item = completed("k", 1);
        // Casting const away is allowed here, because completed() creates the data as a non-const
        // object and this item is its only holder.
        std::const_pointer_cast<ParsedExpenseData>(item.parsedData)->date = c.parsedDate;
        EXPECT_EQ(BatchQueueDayGroups::dateKey(item, 2026), c.key) << c.parsedDate.toStdString();
    }
    struct HeaderCase {
        QString key;
        AppLanguage language;
        QString header;
    };
    // Today and yesterday are named. Other days of the current year leave the year out, days of
    // another year include it, and leading zeros are dropped. A key that is no date is shown as it
    // is.
    const HeaderCase headers[] = {
        {"2026-03-10", AppLanguage::English, "Today"},   {"2026-03-09", AppLanguage::English, "Yesterday"},
        {"2026-03-05", AppLanguage::English, "3/5"},     {"2023-03-05", AppLanguage::English, "3/5/2023"},
        {"2026-03-05", AppLanguage::Korean, "3월 5일"},   {"2023-03-05", AppLanguage::Korean, "2023년 3월 5일"},
        {"2026-03-05", AppLanguage::Japanese, "3月5日"}, {"2026-03-09", AppLanguage::Japanese, "昨日"},
        {"soon", AppLanguage::English, "soon"},
    };
    for (const HeaderCase& c : headers) EXPECT_EQ(BatchQueueDayGroups::header(c.key, today, c.language), c.header) << c.key.toStdString();
    {
        // The day after the clocks went forward: yesterday is still the calendar day before.
        ScopedTimeZone newYork("America/New_York");
        // In New York 2026-03-08 lasts 23 hours and 2026-11-01 lasts 25. Counting full 24-hour
        // spans between the midnights would give 0 for the first and call it today, so the
        // comparison has to go by calendar days.
        EXPECT_EQ(BatchQueueDayGroups::header("2026-03-08", QDate(2026, 3, 9), AppLanguage::English), "Yesterday");
        EXPECT_EQ(BatchQueueDayGroups::header("2026-11-01", QDate(2026, 11, 2), AppLanguage::English), "Yesterday");
    }

    // Newest day first; in a day the latest capture first, whatever its parsed time.
    BatchImageItem early = completed("early", 1);
    early.capturedAt = QDateTime(QDate(2026, 3, 9), QTime(8, 0));
    // Its parsed time of 23:00 is later than the 12:30 of "late", while its capture at 08:00 is
    // earlier than 20:00; ordering by parsed time would put it first.
    std::const_pointer_cast<ParsedExpenseData>(early.parsedData)->time = QStringLiteral("23:00");
    BatchImageItem late = completed("late", 1);
    late.capturedAt = QDateTime(QDate(2026, 3, 9), QTime(20, 0));
    BatchImageItem older = completed("older", 1);
    std::const_pointer_cast<ParsedExpenseData>(older.parsedData)->date = QStringLiteral("2026-03-01");
    // Handed over with the oldest day first and the earlier capture before the later, so both
    // orders have to be reversed.
    const QList<BatchQueueDayGroup> groups = BatchQueueDayGroups::group({older, early, late}, 2026);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].key, "2026-03-09");
    EXPECT_EQ(groups[0].items[0].id, "late");
    EXPECT_EQ(groups[1].items[0].id, "older");

    // Rows cut the fraction off where the preview rounds it: 12345.6 becomes 12,345 in a row and
    // 12,346 in the preview. A half goes up, so 2.5 gives 3. The dollar sign stands in front of
    // the amount, 원 and 円 behind it.
    EXPECT_EQ(BatchQueueDayGroups::rowAmount(12345.6, "$"), "$12,345");
    EXPECT_EQ(BatchQueueDayGroups::rowAmount(12345.6, "원"), "12,345원");
    EXPECT_EQ(BatchQueueDayGroups::previewAmount(12345.6, "원"), "12,346원");
    EXPECT_EQ(BatchQueueDayGroups::previewAmount(2.5, "円"), "3円");
}

TEST_F(DesktopBatchQueueScreenTest, FromTheAddMenuImagesAreDroppedReadCorrectedAndSaved) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopScreenRegistry registry;
    DesktopNavigator* navigatorPointer = nullptr;
    int entryOpenings = 0;
    // Replaces the real entry page, so the test covers the way to it and back without filling in a
    // form. The function refers to the counter above, which is declared ahead of the navigator and
    // so outlives it.
    registry.set(QStringLiteral("DesktopExpenseEntryScreen"), [&](const PageContext& context) -> QWidget* {
        ++entryOpenings;
        return new ScriptedEntryPage(context.navigator, context.page.arguments, [](const QVariantMap& arguments) {
            // Taken out of the arguments by value, so the queue's own data stays as it is until
            // the answer returns. The item's id is handed back along with the data to say which
            // item was corrected.
            ParsedExpenseData corrected = arguments.value("parsedData").value<ParsedExpenseData>();
            corrected.store = QStringLiteral("고친 가게");
            return QVariant(QVariantMap{{"batchItemId", arguments.value("batchItemId")}, {"updatedData", QVariant::fromValue(corrected)}});
        });
    });
    DesktopNavigator navigator(*container, registry.factory());
    navigatorPointer = &navigator;
    navigator.resize(1200, 760);
    navigator.show();
    // Starts at home, which is also where the screen must return after a complete save.
    navigator.go(QStringLiteral("/"));
    auto* receipt = navigator.findChild<QAction*>(QStringLiteral("desktop_expense_add_receipt"));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->text(), "영수증 스캔");
    receipt->trigger();
    DesktopBatchQueueScreen* screen = nullptr;
    // The assignment inside the condition is intended: it keeps the screen once the navigator has
    // it on top, and null keeps the loop waiting.
    ASSERT_TRUE(processEventsUntil([&] { return (screen = dynamic_cast<DesktopBatchQueueScreen*>(navigator.topScreen())); }));
    EXPECT_EQ(analytics.count("batch_queue_viewed"), 1);

    QWidget* empty = part(*screen, "batch_queue_empty");
    ASSERT_TRUE(empty);
    // The two pictures measure 40 and 77 pixels, so they read as different amounts and stay two
    // items instead of merging.
    drop(*empty, pictures(2, "p"));
    ASSERT_TRUE(processEventsUntil([&] { return queue().state().size() == 2; }));
    EXPECT_TRUE(shown(*screen, "batch_queue_list_area"));
    // Items enter the queue before they are read, so the size alone is not enough; the wait covers
    // both results and the end of the analysis.
    ASSERT_TRUE(processEventsUntil([&] { return screen->controller().selectedCompletedCount() == 2 && !screen->controller().isAnalyzing(); }));
    EXPECT_EQ(part<QPushButton>(*screen, "batch_queue_save_all")->text(), "일괄저장 (2)");

    // Correcting one through the entry page.
    const QString first = queue().state()[0].id;
    // The edit area of the row opens the entry page, whereas a click in the middle of a row would
    // only preview it.
    clickRow(*screen, BatchQueueRowDelegate::editRect(rowRect(*screen, first)).center());
    ASSERT_TRUE(processEventsUntil([&] { return queue().state()[0].isUserEdited; }));
    EXPECT_EQ(entryOpenings, 1);
    EXPECT_EQ(queue().state()[0].parsedData->store, "고친 가게");
    // The entry page has closed itself, and the same queue screen is on top again instead of a
    // second one.
    EXPECT_EQ(navigator.topScreen(), screen);

    auto saving = startTask(screen->saveAll());
    QDialog* confirm = openDialog(*screen, "batch_queue_confirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(part<QLabel>(*confirm, "batch_queue_confirm_title")->text(), "2건 저장");
    QTest::mouseClick(part<QPushButton>(*confirm, "batch_queue_confirm_save"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return saving->done; }));
    // Everything saved: home again.
    EXPECT_EQ(navigator.currentLocation(), "/");
    EXPECT_EQ(snackText(navigator), "2개 저장 완료");
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses"), 2);
    // Of the two rows saved, one carries the corrected store, so the correction went all the way
    // from the entry page through the queue into the database.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expenses WHERE store = '고친 가게'"), 1);
    EXPECT_TRUE(queue().state().isEmpty());
    (void)navigatorPointer;
}

TEST_F(DesktopBatchQueueScreenTest, BlockersStopTheSaveAndAFailedSharedSaveIsShown) {
    ScopedLanguage english(AppLanguage::English);
    BatchImageItem reading = completed("reading", 0);
    reading.status = BatchImageStatus::analyzing;
    reading.parsedData = nullptr;
    // Keeps its parsed data, so here it is the status alone that makes the item block the save.
    BatchImageItem failed = completed("failed", 0);
    failed.status = BatchImageStatus::failed;
    enqueue({reading, failed, completed("good", 1000), sharedItem("shared", 2000, "Team lunch")});
    // Refuses the first shared save. Set after SetUp, it still takes effect, since the repository
    // reads it on each call.
    shared.failAt = 1;
    auto screen = openScreen();
    auto saving = startTask(screen->saveAll());
    QDialog* blocked = openDialog(*screen, "batch_queue_blocked");
    ASSERT_TRUE(blocked);
    QStringList lines;
    for (QLabel* line : blocked->findChildren<QLabel*>("batch_queue_blocked_line")) lines << line->text();
    // One line for each kind of blocker with its count; the two items that are ready are not
    // mentioned.
    EXPECT_EQ(lines, QStringList({"Analyzing: 1", "Failed: 1"}));
    // Dismissing the dialog ends the save task, and the missing event shows that no save was
    // attempted.
    QTest::keyClick(blocked, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return saving->done; }));
    EXPECT_EQ(analytics.count("batch_bulk_saved"), 0);

    // Enqueued items arrive ticked, so these calls untick the two blockers. Only ticked items hold
    // up a save, and the confirmation now appears.
    screen->controller().toggleSelection("reading");
    screen->controller().toggleSelection("failed");
    saving = startTask(screen->saveAll());
    QDialog* confirm = openDialog(*screen, "batch_queue_confirm");
    ASSERT_TRUE(confirm);
    QTest::mouseClick(part<QPushButton>(*confirm, "batch_queue_confirm_save"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return saving->done; }));
    EXPECT_EQ(snackText(*screen), "Save failed: Shared category not found");
    // No item leaves the queue, not even the personal "good" one, which can be tried again
    // together with the shared one.
    EXPECT_EQ(queueIds().size(), 4);
    // The event is recorded for a confirmed save even when that save fails; the blocked attempt
    // before it added none.
    EXPECT_EQ(analytics.count("batch_bulk_saved"), 1);
    // Waited for, because the progress dialog may still exist for a moment after the task is done.
    EXPECT_TRUE(processEventsUntil([&] { return !screen->findChild<QDialog*>("batch_queue_saving"); }));  // closed and released
}

}  // namespace
}  // namespace quillet::test
