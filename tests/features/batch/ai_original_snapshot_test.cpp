/*
 * Checks what AiOriginalSnapshot::preserve copies from an item's parsed data into its
 * first-reading fields, and when it hands the item back unchanged. Each test starts from
 * analysedItem and alters it before the call.
 */
#include "features/batch/domain/ai_original_snapshot.h"

#include "services/category_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The time is left unset and the busy flag is on, so that a test can see the empty time stored and
// the flag cleared.
BatchImageItem analysedItem() {
    auto data = std::make_shared<ParsedExpenseData>();
    data->store = "가나마트";
    data->amount = 12000;
    data->category = "없는 카테고리";
    data->date = "2025-03-10";
    return BatchImageItem{.id = "a", .capturedAt = QDateTime(QDate(2025, 3, 10), QTime(9, 0)),
                          .status = BatchImageStatus::completed, .parsedData = data, .isServerBusy = true};
}

TEST(AiOriginalSnapshotTest, FillsWhatIsMissingAndKeepsWhatIsKept) {
    BatchImageItem item = analysedItem();
    item.aiOriginalDate = "2025-03-09";
    const BatchImageItem kept = AiOriginalSnapshot::preserve(item);
    EXPECT_EQ(kept.aiOriginalAmount, 12000);
    EXPECT_EQ(kept.aiOriginalDate, "2025-03-09");
    EXPECT_EQ(kept.aiOriginalTime, "");  // no time read: the empty text
    EXPECT_EQ(kept.aiOriginalStore, "가나마트");
    EXPECT_EQ(kept.aiCategoryId, "other");  // a name the cache does not know
    EXPECT_FALSE(kept.isServerBusy);
    // Compares the pointers: the result has to share the same data object, not hold an equal
    // clone.
    EXPECT_EQ(kept.parsedData, item.parsedData);
}

TEST(AiOriginalSnapshotTest, LeavesItemsWithoutAReadingAlone) {
    BatchImageItem edited = analysedItem();
    edited.isUserEdited = true;
    EXPECT_EQ(AiOriginalSnapshot::preserve(edited), edited);

    BatchImageItem unread = analysedItem();
    unread.parsedData = nullptr;
    EXPECT_EQ(AiOriginalSnapshot::preserve(unread), unread);

    BatchImageItem shared = analysedItem();
    // The data sits behind a shared pointer, so a copy is changed and then put in its place.
    auto data = std::make_shared<ParsedExpenseData>(*shared.parsedData);
    data->ledgerKind = "shared";
    shared.parsedData = data;
    // A category name is present, yet a reading for the shared ledger gets no category id.
    EXPECT_FALSE(AiOriginalSnapshot::preserve(shared).aiCategoryId);
}

}  // namespace
}  // namespace quillet::test
