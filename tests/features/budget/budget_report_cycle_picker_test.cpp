/*
 * Drives a change of cycle the way a user does it, with a click on the label and another on a
 * tile. The report loads through a deferred source and the sheet through a scripted budget
 * repository, and both are given the same cycles. After each step the test lets pending answers
 * through and waits for the loading flag to drop before it reads the state, since both the sheet
 * and the report load asynchronously.
 */
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/stats/presentation/cycle_picker_list_model.h"
#include "features/stats/presentation/cycle_picker_state.h"
#include "features/stats/presentation/widgets/cycle_picker_bottom_sheet.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "support/scripted_budget_repository.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"
#include "support/visible_dialog.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::monthCycle;
using test::ok;

// The cycle label opens the picker sheet on the shown cycle; a picked
// older cycle moves the report there.
TEST(BudgetReportCyclePickerTest, PickingAnOlderCycleInTheSheetMovesTheReport) {
    AppTheme::apply(*qApp, false);
    test::ScopedLanguage english{AppLanguage::English};
    // Lies in the April cycle, the last of the three and the one the sheet is expected to open on.
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    // Shared by the report's source and the repository behind the sheet. If the lists differed, a
    // tile could stand for a cycle the report does not have.
    const QList<BudgetCycle> cycles{monthCycle(2025, 2), monthCycle(2025, 3), monthCycle(2025, 4)};
    auto source = std::make_shared<test::DeferredReportSource>();
    source->cycles = ok(cycles);
    source->review = [](const BudgetCycle&) {
        MonthlyReviewEntity review;
        review.totalBudget = 100000;
        review.totalSpent = 40000;
        return Result<MonthlyReviewEntity>(ok(review));
    };
    auto budgets = std::make_shared<test::ScriptedBudgetRepository>();
    budgets->cycles = ok(cycles);
    // A start day of 1 agrees with cycles that run from the first of each month.
    budgets->current = ok(std::optional<BudgetEntity>(test::budgetStartingOn(1)));
    ProviderContainer container{std::vector<Override>{
        budgetReportSourceProvider.overrideWith(
            [source](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                std::shared_ptr<BudgetReportSource> shared = source;
                co_return shared;
            }),
        budgetRepositoryProvider.overrideWithValue(std::shared_ptr<BudgetRepository>(budgets)),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))))}};
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    // The tile is clicked at its position on screen, so the widgets need a real size and have to
    // be shown.
    screen.resize(760, 900);
    screen.show();
    source->releaseAll();

    screen.findChild<QPushButton*>("budget_report_cycle_label")->click();
    auto* sheet = test::visibleDialog<CyclePickerBottomSheet>(screen);
    ASSERT_TRUE(sheet);
    // The model has its tiles and its selected row only once the sheet's own load is done.
    ASSERT_TRUE(test::processEventsUntil([&] { return !sheet->state().loading(); }));
    const CyclePickerListModel& model = sheet->model();
    // The tile's key carries the first day of its cycle, so this proves that April is selected
    // without relying on a row number.
    EXPECT_EQ(model.index(model.selectedRow()).data(CyclePickerListModel::ViewKeyRole).toString(), "cycle_picker_tile_2025-04-01");

    // visualRect() answers in the coordinates of the viewport, so the click has to go to the
    // viewport and not to the list itself.
    const QRect tile = sheet->list()->visualRect(model.index(model.rowOf("cycle_picker_tile_2025-02-01")));
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, tile.center());
    // Lets through what the report asked for after the pick; the wait below then ends when
    // February has loaded.
    source->releaseAll();
    ASSERT_TRUE(test::processEventsUntil([&] { return !screen.loader().state().loading; }));
    EXPECT_EQ(*screen.loader().state().cycle, monthCycle(2025, 2));
    EXPECT_EQ(screen.findChild<QWidget*>("budget_report_cycle_label")->property("text").toString(), "2/1 ~ 2/28  ▾");
    // The sheet may be deleted a few events after the pick, so its disappearance is polled for.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen.findChildren<CyclePickerBottomSheet*>().isEmpty(); }));
}

}  // namespace
}  // namespace quillet
