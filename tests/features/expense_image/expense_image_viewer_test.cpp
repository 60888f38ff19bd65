/*
 * Exercises the full-window photo viewer: paging, deleting, saving and sharing. Each test opens
 * the viewer over one window with items whose load and delete steps are small coroutines. Steps
 * that ask the user something are started as tasks, the test then finds and clicks the dialog, and
 * only after that waits for the task to end. Fakes for the save dialog and the share sheet decide
 * the outcome, and the recorded analytics events show what the viewer reported.
 */
#include "image_views_test_env.h"

#include "features/expense_image/data/receipt_share_folders.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_share_mode_sheet.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The list of deleted names keeps the order of the calls, which shows both which page was removed
// and when.
class ExpenseImageViewerTest : public ImageViewsTest {
protected:
    // The delete step just notes the file name and leaves the file on disk, so these tests see how
    // the viewer reacts and not how storage does.
    ExpenseImageViewerItem itemFor(const QString& path, const QString& kind = QStringLiteral("attachment")) {
        ExpenseImageViewerItem item;
        item.kind = kind;
        item.loadPath = [path]() -> QCoro::Task<std::optional<QString>> { co_return path; };
        item.onDelete = [this, path]() -> QCoro::Task<void> {
            deleted << QFileInfo(path).fileName();
            co_return;
        };
        return item;
    }
    // The window gets its size before the viewer opens, because the viewer covers exactly the
    // window's area. The returned pointer is not for the caller to delete, and it dangles once the
    // viewer has closed and destroyed itself.
    ExpenseImageViewerScreen* openViewer(QList<ExpenseImageViewerItem> items, int initialIndex,
                                         std::optional<Expense> expense = std::nullopt) {
        window.resize(900, 700);
        window.show();
        auto* viewer = new ExpenseImageViewerScreen(*container, std::move(items), initialIndex, std::move(expense),
                                                    QStringLiteral("list_collage"));
        return ExpenseImageViewerScreen::open(&window, viewer);
    }
    // Looks again on each turn of the event loop, as the dialog appears some time after the task
    // starts, and waits until it is visible too. Callers check for null, which means there was no
    // such dialog at the last look.
    template <typename T>
    T* waitForDialog() {
        T* found = nullptr;
        processEventsUntil([&] { return (found = window.findChild<T*>()) != nullptr && found->isVisible(); });
        return found;
    }
    // Clicking lets the waiting confirmDelete() go on. A failed assertion in here leaves only this
    // helper, so the test body still checks that its task has ended.
    void answerDelete(bool yes) {
        auto* dialog = waitForDialog<DeleteConfirmDialog>();
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton*>(yes ? "delete_confirm_delete" : "delete_confirm_cancel")->click();
    }
    QStringList threePictures() {
        return {writePicture("a.jpg"), writePicture("b.jpg"), writePicture("c.jpg")};
    }
    // Reading the last element of an empty list is undefined, so an event that was not recorded
    // gives an empty Json and the comparison fails instead.
    Json lastEvent(const QString& name) {
        const std::vector<Json> events = analytics.named(name);
        return events.empty() ? Json() : events.back();
    }

    QWidget window;
    QStringList deleted;
};

TEST_F(ExpenseImageViewerTest, OpensOnTheStartPageHeldToTheLastAndLoadsIt) {
    const QStringList paths = threePictures();
    // Index 7 lies beyond the three pages and is held to the last one, index 2, which the label
    // counts from 1 as "3 / 3".
    ExpenseImageViewerScreen* viewer = openViewer({itemFor(paths[0]), itemFor(paths[1]), itemFor(paths[2])}, 7);
    EXPECT_EQ(viewer->currentIndex(), 2);
    EXPECT_EQ(viewer->findChild<QLabel*>("imageViewerPageNumber")->text(), "3 / 3");
    EXPECT_EQ(viewer->geometry(), window.rect());
    ASSERT_TRUE(processEventsUntil([&] { return viewer->pageAt(2)->hasImage(); }));
    EXPECT_TRUE(viewer->pageAt(0)->isWaiting());  // pages look up their picture when first shown
    const Json opened = lastEvent("expense_image_viewer_opened");
    EXPECT_EQ(opened["entry"], "list_collage");
    EXPECT_EQ(opened["count"], 3);

    viewer->toggleBars();
    // The bar leaves the screen only after events have run, so the widget is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return !viewer->findChild<QWidget*>("imageViewerBottomBar")->isVisible(); }));
    EXPECT_FALSE(viewer->barsVisible());
}

TEST_F(ExpenseImageViewerTest, APageThatCannotBeHadSaysSo) {
    // This item has no picture and is given no onDelete, so the page shows its message and offers
    // no delete button.
    ExpenseImageViewerItem missing;
    missing.kind = "receipt";
    missing.loadPath = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    ExpenseImageViewerScreen* viewer = openViewer({missing}, 0);
    ASSERT_TRUE(processEventsUntil([&] { return viewer->pageAt(0)->isMissing(); }));
    EXPECT_TRUE(viewer->findChild<QLabel*>("imageViewerPageMissing")->isVisible());
    EXPECT_FALSE(viewer->findChild<QToolButton*>("imageViewerDelete")->isVisibleTo(viewer));
}

TEST_F(ExpenseImageViewerTest, DeletingTheLastPageMovesToTheNewLastAndTheOnlyPageCloses) {
    const QStringList paths = threePictures();
    ExpenseImageViewerScreen* viewer = openViewer({itemFor(paths[0]), itemFor(paths[1]), itemFor(paths[2])}, 2);
    // Becomes null by itself when the viewer is destroyed, which the plain pointer cannot show.
    QPointer<ExpenseImageViewerScreen> alive(viewer);
    QSignalSpy closed(viewer, &ExpenseImageViewerScreen::closed);

    // Awaiting this directly would never end, since the task stays open until the dialog is
    // answered by the next line.
    auto cancelled = startTask(viewer->confirmDelete());
    answerDelete(false);
    ASSERT_TRUE(processEventsUntil([&] { return cancelled->done; }));
    EXPECT_TRUE(deleted.isEmpty());

    auto first = startTask(viewer->confirmDelete());
    answerDelete(true);
    ASSERT_TRUE(processEventsUntil([&] { return first->done; }));
    EXPECT_EQ(deleted, QStringList({"c.jpg"}));
    EXPECT_EQ(viewer->pageCount(), 2);
    // Index 2 no longer exists with two pages left, so the viewer steps back to index 1, and the
    // next deletion takes b.jpg.
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_EQ(viewer->findChild<QLabel*>("imageViewerPageNumber")->text(), "2 / 2");

    auto second = startTask(viewer->confirmDelete());
    answerDelete(true);
    ASSERT_TRUE(processEventsUntil([&] { return second->done; }));
    viewer->showPage(0);
    auto third = startTask(viewer->confirmDelete());
    answerDelete(true);
    ASSERT_TRUE(processEventsUntil([&] { return third->done; }));
    EXPECT_EQ(deleted, QStringList({"c.jpg", "b.jpg", "a.jpg"}));
    // Closing belongs to the deletion of the only page; the two before it must not close the
    // viewer.
    EXPECT_EQ(closed.count(), 1);
    // The viewer may be destroyed later than the task ends, so events are run until the pointer
    // clears.
    ASSERT_TRUE(processEventsUntil([&] { return alive.isNull(); }));
}

TEST_F(ExpenseImageViewerTest, SaveReportsCancelledSuccessAndFailed) {
    const QString picture = writePicture("a.jpg");
    ExpenseImageViewerScreen* viewer = openViewer({itemFor(picture, "receipt")}, 0);

    // An empty answer from the dialog means the user backed out.
    dialogs->saveAnswer.clear();
    awaitTask(viewer->save());
    EXPECT_EQ(lastEvent("expense_image_saved")["kind"], "receipt");
    EXPECT_EQ(lastEvent("expense_image_saved")["result"], "cancelled");
    // No expense was passed in, so the proposed name is built from the test clock, 20 March 2024
    // at 15:00:00.
    EXPECT_TRUE(dialogs->proposedName.startsWith("photo_20240320_150000"));

    dialogs->saveAnswer = env.folder() + "/chosen.jpg";
    awaitTask(viewer->save());
    EXPECT_EQ(lastEvent("expense_image_saved")["result"], "success");
    // Saving copies the file byte for byte, without encoding the picture again.
    EXPECT_EQ(bytesOf(dialogs->saveAnswer), bytesOf(picture));

    // The folder does not exist, so the write fails.
    dialogs->saveAnswer = env.folder() + "/no such folder/chosen.jpg";
    awaitTask(viewer->save());
    EXPECT_EQ(lastEvent("expense_image_saved")["result"], "failed");
    // The busy mark has to go after a failure as well, or the viewer would refuse further saves
    // and shares.
    EXPECT_FALSE(viewer->isBusy());
    // One event for each of the three tries, the cancelled one included.
    EXPECT_EQ(analytics.count("expense_image_saved"), 3);
}

TEST_F(ExpenseImageViewerTest, SharingWithInfoNamesTheStampedFileAfterTheExpense) {
    const Expense expense = storedExpense(QString::fromUtf8("동네/마트:1호점"), 4500.4, writePicture("receipt.jpg", QSize(600, 800)));
    ExpenseImageViewerScreen* viewer = openViewer({itemFor(*expense.imagePath, "receipt")}, 0, expense);
    ASSERT_TRUE(viewer->overlayInfo());
    // The second value tells whether the share is completed; while it is false the file has to
    // stay on disk.
    sheet->answer = {true, false};  // the target may read the file later

    auto shared = startTask(viewer->share());
    auto* modes = waitForDialog<ExpenseShareModeSheet>();
    ASSERT_TRUE(modes);
    modes->findChild<QPushButton*>("shareWithInfo")->click();
    ASSERT_TRUE(processEventsUntil([&] { return shared->done; }));

    ASSERT_EQ(sheet->shares.size(), 1u);
    const FakeShareSheet::Shared& file = sheet->shares[0];
    EXPECT_EQ(QFileInfo(file.path).fileName(), QString::fromUtf8("2024-03-05_동네마트1호점_4500_info.png"));
    EXPECT_EQ(file.mimeType, "image/png");
    EXPECT_TRUE(file.bytes.startsWith("\x89PNG"));
    // Copied into its own string because the reference to the first share may no longer be valid
    // once a second one is added.
    const QString folder = QFileInfo(file.path).absolutePath();
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("receipt_share"));
    EXPECT_EQ(lastEvent("expense_image_shared")["mode"], "with_info");
    EXPECT_EQ(lastEvent("expense_image_shared")["kind"], "receipt");
    // Kept while the target may still read it; the next share removes it.
    EXPECT_TRUE(QFileInfo::exists(file.path));

    sheet->answer = {true, true};
    auto again = startTask(viewer->share());
    waitForDialog<ExpenseShareModeSheet>()->findChild<QPushButton*>("shareImageOnly")->click();
    ASSERT_TRUE(processEventsUntil([&] { return again->done; }));
    // The folder kept from the first share is cleared by the second.
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_EQ(sheet->shares.size(), 2u);
    EXPECT_EQ(QFileInfo(sheet->shares[1].path).fileName(), QString::fromUtf8("2024-03-05_동네마트1호점_4500.jpg"));
    EXPECT_EQ(sheet->shares[1].mimeType, "image/jpeg");
    // Sharing the image alone passes on the stored bytes unchanged, while the version with info is
    // drawn anew as a PNG. The fake keeps its own copy of the bytes, as the file itself is already
    // gone.
    EXPECT_EQ(sheet->shares[1].bytes, bytesOf(*expense.imagePath));
    EXPECT_FALSE(QFileInfo::exists(sheet->shares[1].path));  // completed: removed at once
    EXPECT_TRUE(ReceiptShareFolders::instance().kept().isEmpty());
}

TEST_F(ExpenseImageViewerTest, SaveWhileAShareRunsDoesNothing) {
    const QString picture = writePicture("a.jpg");
    ExpenseImageViewerScreen* viewer = openViewer({itemFor(picture), itemFor(writePicture("b.jpg"))}, 1);
    // Keeps the share open until released is set, so the viewer can be looked at while it is busy.
    sheet->hold = true;
    // Without an expense there is no info to stamp, so no mode sheet has to be answered and the
    // share goes straight on.
    auto sharing = startTask(viewer->share());
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->shares.empty(); }));
    // The second of two pages, hence the _2 at the end.
    EXPECT_EQ(QFileInfo(sheet->shares[0].path).fileName(), "photo_20240320_150000_2.jpg");
    EXPECT_TRUE(viewer->isBusy());
    dialogs->saveAnswer = env.folder() + "/chosen.jpg";
    awaitTask(viewer->save());
    // Still empty, so save() returned before it even opened the dialog.
    EXPECT_TRUE(dialogs->proposedName.isEmpty());
    EXPECT_FALSE(viewer->findChild<QToolButton*>("imageViewerSave")->isEnabled());
    sheet->released = true;
    ASSERT_TRUE(processEventsUntil([&] { return sharing->done; }));
    EXPECT_FALSE(viewer->isBusy());
    EXPECT_EQ(analytics.count("expense_image_saved"), 0);
}

}  // namespace
}  // namespace quillet::test
