/*
 * Checks that the expenses tab's result panel gives a pictured expense a taller row with a photo
 * strip, and that clicking a tile opens the viewer on that picture. The test stores real pictures
 * through the shared image environment, feeds the expenses in through a fake search source, and
 * connects a controller to the panel. It then pumps events until the rows have their final height,
 * because the click point is measured from the row's rectangle.
 */
#include "fake_ledger_search_source.h"
#include "features/expense_image/image_views_test_env.h"

#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_row_delegate.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "services/category_service.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The expenses tab's rows are painted by a delegate; the photo strip rides
// under the rows that have pictures, indented past the date and icon.
class ExpenseTabImageStripsTest : public ImageViewsTest {
protected:
    std::vector<Override> extraOverrides() override {
        return {ledgerSearchSourceProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
                std::shared_ptr<LedgerSearchSource> given = source;
                co_return given;
            })};
    }
    void TearDown() override {
        // Empties the static category cache, which would otherwise outlast this fixture.
        CategoryService::resetCacheForTesting();
        ImageViewsTest::TearDown();
    }
    std::shared_ptr<FakeLedgerSearchSource> source = std::make_shared<FakeLedgerSearchSource>();
};

TEST_F(ExpenseTabImageStripsTest, APicturedRowCarriesItsStripAndATileOpensTheViewer) {
    Expense pictured = storedExpense("GS25", 3000, writePicture("receipt.jpg"), QDate(2024, 3, 18));
    addMemo(*pictured.cloudId, "memo_a.jpg");
    Expense plain = storedExpense("CU", 1000, std::nullopt, QDate(2024, 3, 19));
    source->expenses = {pictured, plain};
    source->categories = {Category{.id = "food", .name = "Food", .emoji = "restaurant"}};
    CategoryService::replaceCache(source->categories);

    // Declared before the panel, which uses it, so the panel is destroyed first.
    ExpenseTabController controller(*container);
    ExpenseTabResultPanel panel(*container, controller);
    panel.resize(900, 600);
    panel.show();
    controller.start();
    QListView* rows = panel.rowsView();
    ASSERT_TRUE(processEventsUntil([&] { return rows->model()->rowCount() == 2; }));
    const QModelIndex picturedRow = rows->model()->index(1, 0);  // newest first: CU, then GS25
    const int tall = ExpenseTabRowDelegate::kRowHeight + ExpenseListImageStrips::kTopGap +
                     ExpenseListImageStrips::kTileSize + ExpenseListImageStrips::kBottomGap;
    // The strip lies below the normal row height. Sideways, the inset plus one tile and one gap
    // reaches the second tile, and 10 pixels more land inside it.
    auto secondTileOf = [](const QRect& row) {
        return QPoint(row.left() + ExpenseTabRowDelegate::kStripInsetWide + ExpenseListImageStrips::kTileSize +
                          ExpenseListImageStrips::kTileGap + 10,
                      row.top() + ExpenseTabRowDelegate::kRowHeight + ExpenseListImageStrips::kTopGap + 10);
    };
    // The row's rectangle is read anew on each try, since its height changes once the strip is in
    // place.
    ASSERT_TRUE(processEventsUntil([&] {
        return rows->visualRect(picturedRow).height() == tall && rowLaidOutAt(rows, picturedRow, secondTileOf);
    }));
    // An expense without pictures must not grow or reserve room for a strip.
    EXPECT_EQ(rows->visualRect(rows->model()->index(0, 0)).height(), ExpenseTabRowDelegate::kRowHeight);

    const QPoint secondTile = secondTileOf(rows->visualRect(picturedRow));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, secondTile);
    auto* viewer = panel.findChild<ExpenseImageViewerScreen*>();
    ASSERT_TRUE(viewer);
    // The receipt and the memo picture make two pages; index 1 is the tile that was clicked.
    EXPECT_EQ(viewer->pageCount(), 2);
    EXPECT_EQ(viewer->currentIndex(), 1);
}

}  // namespace
}  // namespace quillet::test
