/*
 * Drives the budget settings screen through its input modes, sheets and save dialog and writes a
 * picture of each. The stores are filled once, and then every pairing of language and theme
 * repeats the same walk with newly opened screens. Each sheet is opened by starting its action,
 * found, drawn and rejected before the next one, since the action is still waiting on it. The
 * pictures are not compared with anything; the test fails if a sheet does not appear or an image
 * cannot be written.
 */
#include "basic_budget_screen_env.h"

#include "features/budget/presentation/desktop/budget_amount_input_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_calculator_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_category_filter_sheet.h"
#include "features/budget/presentation/desktop/budget_cycle_confirm_dialog.h"
#include "features/budget/presentation/desktop/budget_guide_sheet.h"
#include "features/budget/presentation/desktop/budget_start_day_picker.h"
#include "features/budget/presentation/desktop/budget_start_day_sheet.h"
#include "support/scoped_language.h"

#include <QDir>
#include <QImage>

namespace quillet {
namespace {

// Renders the basic budget form in each mode and each of its sheets in the
// three languages and both themes, so that a person can look at them under the build folder.
class BasicBudgetScreenshotTest : public test::BasicBudgetScreenTest {};

// Three languages in two themes make six rounds of ten pictures, 60 files in all. Both the
// container and the stores carry over from round to round.
TEST_F(BasicBudgetScreenshotTest, RendersTheFormAndItsSheetsInEveryLanguage) {
    // Relative to the working directory of the run, so the pictures land wherever the test is
    // started.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/budget_settings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Four of the five categories below are included and "pets" is not, so the filter sheet has
    // both a chosen and an unchosen kind to show.
    personalStore->snapshot = {.monthlyBudget = 900000, .income = 3000000, .startDay = 25,
                               .includedCategoryIds = QStringList{"food", "cafe", "bus", "books"}};
    personalStore->categories = {test::category("food", "식비", "restaurant"), test::category("cafe", "카페", "local_cafe"),
                                 test::category("bus", "교통", "directions_car"), test::category("books", "도서", "school"),
                                 test::category("pets", "반려동물", "pets")};
    personalStore->fixedExpenses = {FixedExpense{.id = "rent", .name = "Rent", .amount = 450000, .categoryId = QString("food")}};
    personalStore->categoryBudgets = {CategoryBudgetEntity::of("food", "식비", {}, 300000, 0)};
    sharedStore->snapshot = {.monthlyBudget = 600000};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
      for (const bool dark : {false, true}) {
        // Set before the screens are opened, so their texts are created in this round's language;
        // it ends with the round.
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, dark);
        // The screens of the previous round are gone by now, but the container lives on. Pending
        // disposals are carried out before new screens open on it.
        container().flushDisposals();
        // Keeps the rounds from overwriting each other: the language code stands alone for light
        // and gets "_dark" for dark.
        const QString suffix = QString::fromLatin1(code) + (dark ? QStringLiteral("_dark") : QString());
        // Lets pending layout and painting happen before the widget is grabbed. The ASSERT leaves
        // just this lambda, so after a failed write the test is marked as failed and goes on to
        // the next picture.
        const auto save = [&](QWidget& widget, const QString& name) {
            QApplication::processEvents();
            ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix)));
        };
        // The sheet type appears only in the return type and cannot be deduced, which is why the
        // calls below spell out operator() with its template argument.
        const auto sheetOf = [&]<typename Sheet>(QWidget& parent) -> Sheet* { return waitFor<Sheet>(parent); };

        auto screen = open();
        // Taller than the 900 pixels set by open(), to give the long form more room in the
        // picture.
        screen->resize(720, 1500);
        save(*screen, QStringLiteral("form_monthly"));
        screen->setInputMode(BudgetAmountInputMode::daily);
        screen->setCurrentAmount(30000);
        save(*screen, QStringLiteral("form_daily"));
        screen->setInputMode(BudgetAmountInputMode::dailyCumulative);
        save(*screen, QStringLiteral("form_daily_cumulative"));

        start(screen->onAmountTapped());
        auto* keypad = sheetOf.template operator()<BudgetAmountInputBottomSheet>(*screen);
        ASSERT_TRUE(keypad);
        save(*keypad, QStringLiteral("sheet_keypad"));
        // Ends the wait of the action started above without accepting an amount, so the form can
        // go on to the next sheet.
        keypad->reject();

        // The form was left in cumulative daily mode by the earlier pictures; the calculator is
        // opened from monthly mode.
        screen->setInputMode(BudgetAmountInputMode::monthly);
        start(screen->onCalculatorTapped());
        auto* calculator = sheetOf.template operator()<BudgetCalculatorBottomSheet>(*screen);
        ASSERT_TRUE(calculator);
        calculator->selectIncomeRange(2);
        save(*calculator, QStringLiteral("sheet_calculator"));
        calculator->reject();

        start(screen->startDayPicker()->showPickerSheet());
        auto* days = sheetOf.template operator()<BudgetStartDaySheet>(*screen);
        ASSERT_TRUE(days);
        save(*days, QStringLiteral("sheet_start_day"));
        days->reject();

        start(screen->onCategoryFilterTapped());
        auto* filter = sheetOf.template operator()<BudgetCategoryFilterSheet>(*screen);
        ASSERT_TRUE(filter);
        save(*filter, QStringLiteral("sheet_category_filter"));
        filter->reject();

        start(screen->showGuide());
        auto* guide = sheetOf.template operator()<BudgetGuideSheet>(*screen);
        ASSERT_TRUE(guide);
        save(*guide, QStringLiteral("sheet_guide"));
        guide->reject();

        // The store supplies start day 25, so choosing 1 is a real change, and saving then asks
        // for confirmation.
        screen->setStartDay(1, true);
        start(screen->onSavePressed());
        auto* cycle = sheetOf.template operator()<BudgetCycleConfirmDialog>(*screen);
        ASSERT_TRUE(cycle);
        save(*cycle, QStringLiteral("dialog_cycle_change"));
        // Rejected and not accepted, because the stores serve the later rounds too, which expect
        // to begin with start day 25 again.
        cycle->reject();
        // Nothing awaits the save action, so this gives it a turn to continue after the rejection
        // before the shared screen opens.
        QApplication::processEvents();

        auto shared = open(LedgerRef::shared(QStringLiteral("g1")), /*readOnly=*/true);
        save(*shared, QStringLiteral("form_shared_read_only"));
      }
    }
    // The theme belongs to the whole application and the last round leaves it dark. If an ASSERT
    // ends the test early this is skipped, but the fixture's constructor applies the light theme
    // again for tests built on it.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
