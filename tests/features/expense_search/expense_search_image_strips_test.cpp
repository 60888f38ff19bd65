/*
 * Drives the real search page over a fake ledger source and real picture files, to check that a
 * pictured expense gets a taller row and that clicking a tile opens the viewer on that picture.
 * The fixture feeds the fake source to the page through a provider override, so a test fills the
 * source first and then opens the page. The list then has to be pumped until its rows have their
 * final height, since the click point is worked out from the row's rectangle.
 */
#include "fake_ledger_search_source.h"
#include "features/expense_image/image_views_test_env.h"

#include "core/router/desktop_router.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/presentation/desktop/expense_search_delegate.h"
#include "features/expense_search/presentation/desktop/expense_search_screen.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "features/expense/presentation/widgets/expense_list_item.h"
#include "services/category_service.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The search page draws its rows with a delegate; the photo strips ride
// under the expense rows there.
class ExpenseSearchImageStripsTest : public ImageViewsTest {
protected:
    std::vector<Override> extraOverrides() override {
        // The provider hands out the fixture's own object, so rows set on source later in the test
        // are the rows the page reads.
        return {ledgerSearchSourceProvider.overrideWith(
            [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
                std::shared_ptr<LedgerSearchSource> given = source;
                co_return given;
            })};
    }
    void TearDown() override {
        // The category cache is static and outlives the fixture; left filled, it would carry these
        // categories into the next test.
        CategoryService::resetCacheForTesting();
        ImageViewsTest::TearDown();
    }
    std::unique_ptr<ExpenseSearchScreen> open() {
        // The categories go into both the source and the static cache before the page is built, so
        // the two agree from its first paint.
        source->categories = {Category{.id = "food", .name = "Food", .emoji = "restaurant"}};
        CategoryService::replaceCache(source->categories);
        auto screen = std::make_unique<ExpenseSearchScreen>(
            *container, DesktopRouter().resolve(QStringLiteral("/expense/search?types=all")).arguments);
        screen->resize(900, 720);
        screen->show();
        return screen;
    }
    // The height of the first row that carries a strip; 0 while none does.
    static int stripRowHeight(QListView* list) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const int height = list->visualRect(list->model()->index(row, 0)).height();
            // The gaps are left out of the threshold on purpose: a strip of the wrong height is
            // still found here, and the exact sum in the test then reports it.
            if (height >= kExpenseRowHeight + ExpenseListImageStrips::kTileSize) return height;
        }
        return 0;
    }

    std::shared_ptr<FakeLedgerSearchSource> source = std::make_shared<FakeLedgerSearchSource>();
};

TEST_F(ExpenseSearchImageStripsTest, AnExpenseWithPicturesGetsItsStripAndATileOpensTheViewer) {
    // One receipt and one memo picture make two tiles, hence the two pages expected of the viewer.
    Expense pictured = storedExpense("GS25", 3000, writePicture("receipt.jpg"), QDate(2024, 3, 18));
    addMemo(*pictured.cloudId, "memo_a.jpg");
    Expense plain = storedExpense("CU", 1000, std::nullopt, QDate(2024, 3, 18));
    source->expenses = {pictured, plain};
    auto screen = open();
    auto* list = screen->findChild<QListView*>(QStringLiteral("searchResults"));
    ASSERT_TRUE(list);
    int tall = 0;
    ASSERT_TRUE(processEventsUntil([&] { return (tall = stripRowHeight(list)) > 0; }));
    EXPECT_EQ(tall, kExpenseRowHeight + ExpenseListImageStrips::kTopGap + ExpenseListImageStrips::kTileSize +
                        ExpenseListImageStrips::kBottomGap);

    // The first tall row is the pictured expense; click its second tile.
    QModelIndex pictureRow;
    for (int row = 0; row < list->model()->rowCount() && !pictureRow.isValid(); ++row)
        if (list->visualRect(list->model()->index(row, 0)).height() == tall) pictureRow = list->model()->index(row, 0);
    ASSERT_TRUE(pictureRow.isValid());
    // Inset plus one tile plus one gap reaches the left edge of the second tile; 10 more pixels
    // land inside it, away from the border.
    auto secondTileOf = [](const QRect& row) {
        const QRect strip = ExpenseSearchDelegate::imageStripArea(row, false);
        return QPoint(strip.left() + ExpenseSearchDelegate::kImageStripInset + ExpenseListImageStrips::kTileSize +
                          ExpenseListImageStrips::kTileGap + 10,
                      strip.top() + ExpenseListImageStrips::kTopGap + 10);
    };
    // The height alone does not prove that the click point is ready, so this waits on the point
    // too, and the rectangle is read afresh for the click.
    ASSERT_TRUE(processEventsUntil([&] { return rowLaidOutAt(list, pictureRow, secondTileOf); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, secondTileOf(list->visualRect(pictureRow)));
    auto* viewer = screen->findChild<ExpenseImageViewerScreen*>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->pageCount(), 2);
    // Pages count from 0, so 1 is the second tile.
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_EQ(viewer->currentKind(), "attachment");
}

}  // namespace
}  // namespace quillet::test
