/*
 * Tests the strip of small photo tiles under a row of the expense list. A strip loads the receipt
 * and the memo pictures of its expense, shows up to three tiles and opens the viewer at the tile
 * clicked. Memo pictures come from one cache shared by the strips and looked up once per data
 * version. That version comes from a carrier placed on the list if there is one, otherwise from
 * the container's counter, and a new number makes the strips reload.
 */
#include "image_views_test_env.h"

#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense/presentation/widgets/expense_list_data_version.h"
#include "features/expense_image/presentation/widgets/expense_list_image_thumb.h"
#include "features/expense/presentation/widgets/expense_list_item.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/qt_printers.h"

#include <QPushButton>

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseListImageThumbTest : public ImageViewsTest {
protected:
    // The parent owns the strip, so tests do not delete it. When a test passes its own parent it
    // also has to show it; only the fixture's window is shown here.
    ExpenseListImageThumb* strip(const Expense& expense, QWidget* parent = nullptr) {
        auto* made = new ExpenseListImageThumb(*container, expense, std::nullopt, 56, parent ? parent : &window);
        made->refresh();
        if (!parent) window.show();
        return made;
    }
    // Both conditions are needed: a strip that reloads already has an earlier load, so isLoaded()
    // alone could be true too soon.
    void settle(ExpenseListImageThumb* thumb) {
        ASSERT_TRUE(processEventsUntil([&] { return thumb->isLoaded() && !thumb->isLoading(); }));
    }
    // Gives one more picture than the number passed, as the receipt comes on top. Memos hang on
    // the expense's cloud id, not on its local one.
    Expense withMemos(int memos) {
        const Expense expense = storedExpense("GS25", 3000, writePicture("receipt.jpg"));
        for (int i = 0; i < memos; ++i) addMemo(*expense.cloudId, QStringLiteral("memo_%1.jpg").arg(i));
        return expense;
    }

    QWidget window;
};

TEST_F(ExpenseListImageThumbTest, AReceiptAndFourMemosShowThreeTilesWithPlusTwo) {
    ExpenseListImageThumb* thumb = strip(withMemos(4));
    settle(thumb);
    EXPECT_TRUE(thumb->isVisible());
    ASSERT_EQ(thumb->tileCount(), 3);
    // The receipt and four memos make 5 pictures; three have tiles, so the last tile carries the
    // other 2.
    EXPECT_EQ(thumb->lastLoad()->total, 5);
    EXPECT_EQ(thumb->tileAt(0)->moreCount(), 0);
    EXPECT_EQ(thumb->tileAt(2)->moreCount(), 2);
    // A tile gets its picture after the strip has finished loading, so this needs a wait of its
    // own.
    ASSERT_TRUE(processEventsUntil([&] { return thumb->tileAt(2)->hasImage(); }));
    EXPECT_EQ(thumb->tileAt(2)->size(), QSize(72, 72));
}

TEST_F(ExpenseListImageThumbTest, StripsOfOneListShareOneMemoLookupPerVersion) {
    const Expense first = withMemos(1);
    const Expense second = storedExpense("CU", 1000, std::nullopt);
    addMemo(*second.cloudId, "memo_other.jpg");
    ExpenseListImageThumb* a = strip(first);
    ExpenseListImageThumb* b = strip(second);
    settle(a);
    settle(b);
    // Two strips, one lookup: the result is shared, and each strip takes just its own expense's
    // memos, which is why the second counts 1.
    EXPECT_EQ(ExpenseAttachmentListCache::instance().lookupsStarted(), 1);
    EXPECT_EQ(b->tileCount(), 1);
    EXPECT_EQ(b->lastLoad()->total, 1);
}

TEST_F(ExpenseListImageThumbTest, WithPreviewsOffNothingIsLoaded) {
    // Switched off before the strip is built, so not even its first refresh may load.
    preferences->setBool(QStringLiteral("expense_image_preview_enabled"), false);
    ExpenseListImageThumb* thumb = strip(withMemos(2));
    // Gives a load that was wrongly started a chance to show up before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(thumb->loadCount(), 0);
    EXPECT_FALSE(thumb->isVisible());
    EXPECT_EQ(ExpenseAttachmentListCache::instance().lookupsStarted(), 0);
}

TEST_F(ExpenseListImageThumbTest, ReceiptsThatAreMissingCountOnlyWhenManaged) {
    Expense managed = storedExpense("A", 1000, std::nullopt);
    // The receipt's file is missing but its path is in the receipts folder, so it counts in the
    // total of 2 while only the memo gets a tile.
    managed.imagePath = receipts + "/gone.jpg";
    addMemo(*managed.cloudId, "memo_a.jpg");
    ExpenseListImageThumb* counted = strip(managed);
    settle(counted);
    EXPECT_EQ(counted->tileCount(), 1);
    EXPECT_EQ(counted->lastLoad()->total, 2);

    // The same expense with a path elsewhere: the missing receipt drops out of the total and only
    // the memo is left.
    Expense outside = managed;
    outside.imagePath = QStringLiteral("/elsewhere/gone.jpg");
    ExpenseListImageThumb* notCounted = strip(outside);
    settle(notCounted);
    EXPECT_EQ(notCounted->lastLoad()->total, 1);

    Expense noCloudId = storedExpense("B", 1000, writePicture("b.jpg"));
    // Without a cloud id there is nothing to find memos by, so the receipt stands alone.
    noCloudId.cloudId.reset();
    ExpenseListImageThumb* receiptOnly = strip(noCloudId);
    settle(receiptOnly);
    EXPECT_EQ(receiptOnly->tileCount(), 1);
    EXPECT_EQ(receiptOnly->lastLoad()->total, 1);
}

TEST_F(ExpenseListImageThumbTest, TheSecondTileOpensTheFirstMemoOnThe2ndPage) {
    QWidget frame;
    frame.resize(800, 600);
    frame.show();
    const Expense expense = withMemos(2);
    ExpenseListImageThumb* thumb = strip(expense, &frame);
    settle(thumb);
    // The receipt is page 0 and the memos follow, so tile 1 is the first memo.
    thumb->openViewer(1);
    ExpenseImageViewerScreen* viewer = thumb->viewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->pageCount(), 3);
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_EQ(viewer->currentKind(), "attachment");
    EXPECT_EQ(analytics.named("expense_image_viewer_opened").back()["entry"], "list_collage");
    viewer->showPage(0);
    EXPECT_EQ(viewer->currentKind(), "receipt");
    EXPECT_TRUE(viewer->findChild<QWidget*>("imageViewerDelete")->isVisibleTo(viewer));

    // Differs from the first expense in the local id alone, so the missing delete button comes
    // from that.
    Expense shared = expense;
    shared.id.reset();  // a shared item's receipt cannot be deleted from here
    ExpenseListImageThumb* sharedThumb = strip(shared, &frame);
    settle(sharedThumb);
    sharedThumb->openViewer(0);
    EXPECT_FALSE(sharedThumb->viewer()->findChild<QWidget*>("imageViewerDelete")->isVisibleTo(sharedThumb->viewer()));
}

TEST_F(ExpenseListImageThumbTest, ADeletedMemoBumpsTheVersionAndEveryStripReloads) {
    QWidget frame;
    frame.resize(800, 600);
    frame.show();
    // Three pictures: page 0 is the receipt and page 2, opened below, the second memo.
    const Expense expense = withMemos(2);
    ExpenseListImageThumb* thumb = strip(expense, &frame);
    ExpenseListImageThumb* other = strip(storedExpense("CU", 1000, writePicture("cu.jpg")), &frame);
    settle(thumb);
    settle(other);
    ASSERT_EQ(thumb->lastLoad()->total, 3);
    const int versionBefore = dataVersion();
    thumb->openViewer(2);
    ExpenseImageViewerScreen* viewer = thumb->viewer();
    ASSERT_EQ(viewer->currentKind(), "attachment");
    auto deleting = startTask(viewer->confirmDelete());
    DeleteConfirmDialog* dialog = nullptr;
    // The dialog belongs to the local frame here, not to the fixture's window.
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = frame.findChild<DeleteConfirmDialog*>()) != nullptr; }));
    dialog->findChild<QPushButton*>("delete_confirm_delete")->click();
    ASSERT_TRUE(processEventsUntil([&] { return deleting->done; }));
    EXPECT_EQ(dataVersion(), versionBefore + 1);
    ASSERT_TRUE(processEventsUntil([&] { return thumb->loadCount() == 2 && !thumb->isLoading(); }));
    EXPECT_EQ(thumb->lastLoad()->total, 2);
    // The other strip reloads as well although its own pictures did not change, because both
    // follow the same version.
    EXPECT_EQ(other->loadCount(), 2);
    // Two lookups for two versions, though four loads took place.
    EXPECT_EQ(ExpenseAttachmentListCache::instance().lookupsStarted(), 2);
}

TEST_F(ExpenseListImageThumbTest, ACarrierAboveTellsItsStripsOnlyOfANewNumber) {
    QWidget list;
    // The carrier sits on the list and the strip two levels below, so the strip has to find it
    // through its parents.
    ExpenseListDataVersion* carrier = ExpenseListDataVersion::install(&list, 7);
    auto* row = new QWidget(&list);
    new QVBoxLayout(row);
    ExpenseListImageThumb* thumb = strip(withMemos(1), row);
    list.show();
    settle(thumb);
    EXPECT_EQ(ExpenseListDataVersion::maybeOf(thumb), 7);
    // A widget with no carrier above it gets no number, which differs from a carrier holding 0.
    EXPECT_FALSE(ExpenseListDataVersion::maybeOf(&window));
    EXPECT_EQ(thumb->loadCount(), 1);
    // Setting the number it already has must not cause a reload.
    carrier->setDataVersion(7);
    notifyExpenseDataChanged(*container);  // the strip follows the carrier, not the counter
    QCoreApplication::processEvents();
    EXPECT_EQ(thumb->loadCount(), 1);
    // A second install on the same list returns the existing carrier and gives it the new number.
    // The strip is told within the call, so its load count is 2 before any events run.
    EXPECT_EQ(ExpenseListDataVersion::install(&list, 8), carrier);
    EXPECT_EQ(thumb->loadCount(), 2);
}

}  // namespace
}  // namespace quillet::test

namespace quillet::test {
namespace {

TEST_F(ExpenseListImageThumbTest, TheListItemCarriesTheStripUnderItsRow) {
    ExpenseListItem item(withMemos(1), QString::fromUtf8("원"));
    item.showThumbnails(*container, std::nullopt);  // the strip loads once placed
    item.resize(400, 200);
    item.show();
    // The cast gives null if the item holds no strip of this type, so the assertion comes before
    // its use.
    auto* thumb = qobject_cast<ExpenseListImageThumb*>(item.thumbnailStrip());
    ASSERT_TRUE(thumb);
    settle(thumb);
    // One tile for the receipt and one for the memo.
    EXPECT_EQ(thumb->tileCount(), 2);
    EXPECT_TRUE(thumb->isVisible());
    // The strip must start below the row's fixed height and not overlap its text.
    EXPECT_GE(thumb->geometry().top(), kExpenseRowHeight);
}

}  // namespace
}  // namespace quillet::test
