#include "features/expense_image/image_views_test_env.h"

#include "app/navigator/desktop_navigator.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/presentation/desktop/cycle_expense_rows.h"
#include "features/dashboard/presentation/desktop/cycle_recent_expenses_panel.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"

#include <QListView>
#include <QTest>

namespace quillet::test {
namespace {

// The home's cycle rows carry the receipt and photo-memo strip 30 pixels in
// from the left; a tile opens the viewer, not the expense.
class CycleExpenseStripsTest : public ImageViewsTest {};

TEST_F(CycleExpenseStripsTest, APicturedRowCarriesItsStripAndATileOpensTheViewerInsteadOfTheRow) {
    ASSERT_TRUE(BudgetRepositoryImpl().save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    Expense pictured = storedExpense("GS25", 3000, writePicture("receipt.jpg"), QDate(2024, 3, 18));
    addMemo(*pictured.cloudId, "memo_a.jpg");
    storedExpense("CU", 1000, std::nullopt, QDate(2024, 3, 19));

    // Every page is a bare widget: only the pushed location matters here.
    DesktopNavigator navigator(*container, [](const PageContext&) { return new QWidget; });
    navigator.go(QStringLiteral("/"));
    CycleRecentExpensesPanel panel(*container, &navigator);
    panel.resize(700, 800);
    panel.show();
    QListView* list = panel.list();
    // Newest first: the 19th's header and CU, then the 18th's header and GS25.
    ASSERT_TRUE(processEventsUntil([&] { return list->model()->rowCount() == 4; }));
    const QModelIndex picturedRow = list->model()->index(3, 0);
    const int tall = CycleExpenseRowDelegate::kRowHeight + ExpenseListImageStrips::kTopGap +
                     ExpenseListImageStrips::kTileSize + ExpenseListImageStrips::kBottomGap;
    const int listHeight = 2 * CycleExpenseRowDelegate::kHeaderHeight + CycleExpenseRowDelegate::kRowHeight + tall + 2;
    // A row's size hint grows with its strip a turn before the view lays the
    // rows out again and the list takes its new height: the click waits for
    // the view to place the strip where it is painted.
    ASSERT_TRUE(processEventsUntil([&] {
        const QRect rect = list->visualRect(picturedRow);
        return rect.height() == tall && list->indexAt(QPoint(rect.left() + 1, rect.bottom() - 1)) == picturedRow &&
               list->height() == listHeight;
    }));
    EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).height(), CycleExpenseRowDelegate::kRowHeight);
    // The list grows with the strip: the page scrolls, not the list.
    EXPECT_EQ(list->height(), listHeight);

    const QRect row = list->visualRect(picturedRow);
    const QPoint secondTile(row.left() + CycleExpenseRowDelegate::kStripInset + ExpenseListImageStrips::kTileSize +
                                ExpenseListImageStrips::kTileGap + 10,
                            row.top() + CycleExpenseRowDelegate::kRowHeight + ExpenseListImageStrips::kTopGap + 10);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, secondTile);
    auto* viewer = panel.findChild<ExpenseImageViewerScreen*>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->pageCount(), 2);
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_EQ(navigator.currentLocation(), QStringLiteral("/"));

    // Above the strip the row still opens the expense.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(120, 20));
    EXPECT_EQ(navigator.currentLocation(), QStringLiteral("/expense/") + QString::number(*pictured.id));
}

}  // namespace
}  // namespace quillet::test
