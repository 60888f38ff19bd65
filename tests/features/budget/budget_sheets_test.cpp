/*
 * Drives the budget dialogs and widgets with clicks and key presses, then checks the text they
 * show and the values they hand back. Some sheets are built on the stack and poked directly;
 * others are opened by a coroutine passed to fireAndForget, fetched with openSheet and then
 * awaited by running the event loop until they close. The host window is their common parent, and
 * texts are expected in English unless a test installs another ScopedLanguage. The arithmetic
 * behind the keypad and the calculator is checked apart from its widgets, through applyKey and
 * recommendedBudget.
 */
#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/budget_amount_keypad.h"
#include "features/budget/presentation/budget_calculator_presets.h"
#include "features/budget/presentation/desktop/budget_amount_input_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_calculator_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_category_filter_sheet.h"
#include "features/budget/presentation/desktop/budget_guide_sheet.h"
#include "features/budget/presentation/desktop/budget_mode_segment.h"
#include "features/budget/presentation/desktop/budget_start_day_picker.h"
#include "features/budget/presentation/desktop/budget_start_day_sheet.h"
#include "features/budget/presentation/desktop/budget_summary_card.h"
#include "base/fire_and_forget.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "fake_basic_budget_store.h"
#include "support/visible_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// GoogleTest builds a new fixture for each test, so no sheet or language setting carries over.
// Widgets that a test puts on the stack with &host as parent are destroyed before the host, so the
// parent does not delete them again.
class BudgetSheetsTest : public ::testing::Test {
protected:
    BudgetSheetsTest() {
        AppTheme::apply(*qApp, false);
        host.resize(600, 800);
        host.show();
    }
    static std::shared_ptr<const CurrencyFormatter> formatterOf(const char* code) {
        return std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QString::fromLatin1(code)));
    }
    // Events are processed first so that pending updates reach the label. A missing label and a
    // hidden one both give an empty string, so a test that must tell them apart uses findChild.
    // isVisibleTo asks about visibility relative to root, which lets this work on a sheet that was
    // not shown itself.
    static QString text(QWidget& root, const char* name) {
        QApplication::processEvents();
        auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(&root) ? label->text() : QString();
    }
    // Call this after the coroutine that opens the sheet has been started. Callers assert the
    // pointer before they use it.
    template <typename Sheet>
    Sheet* openSheet() {
        return test::visibleDialog<Sheet>(host);
    }

    // Declared before the host, so English is in force before the host exists and until after it
    // is destroyed.
    test::ScopedLanguage english{AppLanguage::English};
    QWidget host;
};

// A digit key appends to the amount: 12 and "3" give 12 × 10 + 3 = 123. Backspace drops the last
// digit, so 9 becomes 0. The result may have at most ten digits.
TEST_F(BudgetSheetsTest, KeypadRules) {
    using budget_amount_keypad::applyKey;
    const QString back = budget_amount_keypad::kBackspace;
    struct Case {
        qint64 amount;
        QString key;
        qint64 expected;
    };
    // A key that would pass ten digits is ignored as a whole, not applied in part. 99999999 has
    // eight digits, so "00" fits; 100000000 has nine and would reach eleven, so it stays as it is.
    // The "000" rows check the same edge one digit earlier.
    const Case cases[] = {
        {0, "1", 1},           {1, "2", 12},          {12, "3", 123},
        {0, "0", 0},           // a leading zero never sticks
        {123, back, 12},       {9, back, 0},          {0, back, 0},
        {0, "00", 0},          {12, "00", 1200},      {99999999, "00", 9999999900},
        {100000000, "00", 100000000},
        {0, "000", 0},         {12, "000", 12000},    {9999999, "000", 9999999000},
        {10000000, "000", 10000000},
        {999999999, "9", 9999999999},                  // ten digits
        {9999999999, "9", 9999999999},                 // an eleventh does nothing
        {1234567890, "0", 1234567890},
    };
    for (const Case& c : cases) EXPECT_EQ(applyKey(c.amount, c.key), c.expected) << c.amount << " " << c.key.toStdString();
}

TEST_F(BudgetSheetsTest, TheKeypadSheetShowsTheUsersCurrencyAndTakesPhysicalKeys) {
    // 12 followed by "00" is 1200 in every row, so just the symbol and its place differ. The UI
    // language stays English, which shows that the currency comes from the formatter and not from
    // the language.
    const std::pair<const char*, const char*> currencies[] = {{"KRW", "1,200 원"}, {"JPY", "1,200 円"}, {"USD", "$1,200"}};
    for (const auto& [code, shown] : currencies) {
        SCOPED_TRACE(code);
        // With no title given the sheet uses its default one; the sheet opened further down passes
        // its own title instead.
        BudgetAmountInputBottomSheet sheet(12, {}, std::nullopt, *formatterOf(code), &host);
        EXPECT_EQ(text(sheet, "budget_amount_title"), "Set Monthly Budget");
        QTest::mouseClick(sheet.key("00"), Qt::LeftButton);
        EXPECT_EQ(sheet.amountLabel()->text(), QString::fromUtf8(shown));
    }
    std::vector<qint64> saved;
    // Records each amount so that the test can tell a refused save (empty list) from a single
    // successful one.
    BudgetAmountInputBottomSheet::SaveCallback onSave = [&saved](qint64 amount) -> QCoro::Task<void> {
        saved.push_back(amount);
        co_return;
    };
    fireAndForget(BudgetAmountInputBottomSheet::show(&host, 0, onSave, QStringLiteral("Fixed daily budget"), *formatterOf("USD")));
    auto* sheet = openSheet<BudgetAmountInputBottomSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(*sheet, "budget_amount_title"), "Fixed daily budget");
    EXPECT_EQ(sheet->amountLabel()->text(), "$0");
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Return);  // nothing at 0
    EXPECT_TRUE(saved.empty());
    // The amount runs 4, 45, 450, 4507, and Backspace takes it back to 450.
    QTest::keyClicks(sheet, QStringLiteral("4507"));
    QTest::keyClick(sheet, Qt::Key_Backspace);
    EXPECT_EQ(sheet->amount(), 450);
    // Key_Enter is the numeric keypad's key and Key_Return the main one. The sheet closes only
    // after the save callback is done, so the test has to run the event loop before it reads the
    // result.
    QTest::keyClick(sheet, Qt::Key_Enter);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(saved, std::vector<qint64>{450});
}

TEST_F(BudgetSheetsTest, TheKeypadSaveWaitsForTheCallerAndAFailureKeepsTheSheetOpen) {
    // The promise holds the save callback at its co_await until finish() is called, which gives
    // the test time to look at the sheet in the middle of a save.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    int calls = 0;
    bool fail = false;
    BudgetAmountInputBottomSheet::SaveCallback onSave = [&calls, &fail, gate](qint64) -> QCoro::Task<void> {
        ++calls;
        QFuture<void> future = gate->future();
        co_await future;
        // The flag is read after the wait, so its value when the gate opens decides the outcome,
        // not its value when the save began.
        if (fail) throw std::runtime_error("store refused");
    };
    BudgetAmountInputBottomSheet sheet(5000, onSave, std::nullopt, *formatterOf("KRW"), &host);
    sheet.open();
    // The coroutine runs up to its first real wait inside this call, so the saving state can be
    // checked at once, without processing events.
    fireAndForget(sheet.save());
    EXPECT_TRUE(sheet.isSaving());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    fireAndForget(sheet.save());  // a second tap while saving
    sheet.pressKey("1");          // keys wait too
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sheet.amount(), 5000);
    // This has to come before finish(), because the callback may resume and read the flag as soon
    // as the gate opens.
    fail = true;
    gate->finish();
    // A failed save must end the saving state but keep the sheet open with its amount, so the user
    // can try again without typing 5000 anew.
    ASSERT_TRUE(processEventsUntil([&] { return !sheet.isSaving(); }));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.amount(), 5000);
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
}

TEST_F(BudgetSheetsTest, TheCalculatorRecommendsFromTheCurrencysRanges) {
    // Each range's representative income at 40, 50 and 60 %, for every currency.
    for (const auto& currency : CurrencyConfig::all()) {
        for (int range = 0; range < int(currency->incomeRanges().size()); ++range) {
            const qint64 income = currency->incomeRanges()[size_t(range)].typicalIncome;
            for (int style = 0; style < 3; ++style) {
                const double share = 0.4 + 0.1 * style;
                // The style index picks the share: 0 gives 40 %, 1 gives 50 % and 2 gives 60 % of
                // the typical income, rounded to a whole amount.
                EXPECT_EQ(budget_calculator::recommendedBudget(*currency, range, style), std::llround(double(income) * share))
                    << currency->code().toStdString() << " " << range << " " << style;
            }
        }
        // Without a chosen range there is no recommendation at all, which is not the same as a
        // recommendation of 0.
        EXPECT_EQ(budget_calculator::recommendedBudget(*currency, std::nullopt, 1), std::nullopt);
    }
    // The loop takes its incomes from the same table as the code under test, so these literals pin
    // the table itself: 50 % of 3,500,000 won and 40 % of 6,000 dollars.
    EXPECT_EQ(budget_calculator::recommendedBudget(*CurrencyConfig::fromCode("KRW"), 2, 1), 1750000);
    EXPECT_EQ(budget_calculator::recommendedBudget(*CurrencyConfig::fromCode("USD"), 4, 0), 2400);

    // A Korean-language user with yen sees the yen ranges.
    test::ScopedLanguage korean(AppLanguage::Korean);
    BudgetCalculatorBottomSheet sheet(formatterOf("JPY"), &host);
    // The qualifier selects QWidget's plain show. The sheet has to be on screen because the
    // isVisible checks below would be false for every child of a hidden window.
    sheet.QWidget::show();
    EXPECT_EQ(sheet.incomeRangeChip(0)->text(), "20万円以下");
    EXPECT_FALSE(sheet.styleSection()->isVisible());
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    // Choosing a range reveals the styles with the 50 % one already selected. The typical income
    // of the 30~40万円 range is 350,000, so the recommendation is 175,000.
    QTest::mouseClick(sheet.incomeRangeChip(2), Qt::LeftButton);
    EXPECT_TRUE(sheet.styleSection()->isVisible());
    EXPECT_EQ(sheet.recommendationAmount()->text(), "175,000円");
    EXPECT_EQ(sheet.recommendationBasis()->text(), "30~40万円 기준 50%");
    EXPECT_EQ(text(sheet, "budget_style_badge_1"), "");  // the recommended style is the selected one
    // The badge appears once the user leaves the recommended style. At 60 % the same income gives
    // 210,000, and that is the amount Apply must hand over.
    QTest::mouseClick(sheet.styleChip(2), Qt::LeftButton);
    EXPECT_EQ(text(sheet, "budget_style_badge_1"), "추천");
    EXPECT_EQ(sheet.recommendationAmount()->text(), "210,000円");
    QTest::mouseClick(sheet.applyButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), 210000);
    EXPECT_FALSE(sheet.isVisible());
}

// Cell 32 stands for "Last". The day number alone cannot tell it from the 31st, as both carry 31,
// so the boolean beside it decides which cell is marked.
TEST_F(BudgetSheetsTest, TheStartDayGridMarksLastApartFromThe31st) {
    {
        BudgetStartDaySheet sheet(31, true, &host);
        EXPECT_TRUE(sheet.cell(32)->property("selected").toBool());
        EXPECT_FALSE(sheet.cell(31)->property("selected").toBool());
        EXPECT_EQ(sheet.cell(32)->text(), "Last");
    }
    BudgetStartDaySheet plain(31, false, &host);
    EXPECT_TRUE(plain.cell(31)->property("selected").toBool());
    EXPECT_FALSE(plain.cell(32)->property("selected").toBool());

    std::vector<std::pair<int, bool>> reported;
    BudgetStartDayPicker picker(31, false, [&](int day, bool last) { reported.emplace_back(day, last); }, &host);
    EXPECT_EQ(picker.valueLabel()->text(), "Starts on the 31 of each month");
    // The order matters: going from 32 to 31 changes only the flag, from (31, true) to (31,
    // false), and must still be reported. The cell number 32 itself never reaches the callback.
    for (const int cell : {32, 31, 29}) {
        fireAndForget(picker.showPickerSheet());
        auto* sheet = openSheet<BudgetStartDaySheet>();
        ASSERT_TRUE(sheet);
        QTest::mouseClick(sheet->cell(cell), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return !sheet->isVisible(); }));
        // The sheet being hidden does not mean the picker's coroutine has finished, so events run
        // once more before the next sheet is opened.
        QApplication::processEvents();
    }
    fireAndForget(picker.showPickerSheet());
    auto* dismissed = openSheet<BudgetStartDaySheet>();
    ASSERT_TRUE(dismissed);
    // Escape must report nothing, so the list below still holds just the three picks.
    QTest::keyClick(dismissed, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(reported, (std::vector<std::pair<int, bool>>{{31, true}, {31, false}, {29, false}}));
    // With the last-day flag set, the day number is left out of the label: 12 does not appear.
    picker.setValue(12, true);
    EXPECT_EQ(picker.valueLabel()->text(), "Starts on the last day of each month");
}

TEST_F(BudgetSheetsTest, TheModeSegmentDescribesTheChosenMode) {
    std::vector<BudgetAmountInputMode> chosen;
    BudgetModeSegment segment(BudgetAmountInputMode::monthly, [&](BudgetAmountInputMode mode) { chosen.push_back(mode); }, &host);
    EXPECT_EQ(segment.description()->text(), "What's left is spread over the remaining days");
    QTest::mouseClick(segment.segment(BudgetAmountInputMode::dailyCumulative), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<BudgetAmountInputMode>{BudgetAmountInputMode::dailyCumulative});
    // The test plays the owner of the segment: it learns the mode from the callback and passes it
    // back through setMode before reading the new description.
    segment.setMode(BudgetAmountInputMode::dailyCumulative);
    EXPECT_EQ(segment.description()->text(), "Unspent money carries to tomorrow; overspending cuts tomorrow");
    EXPECT_EQ(segment.segment(BudgetAmountInputMode::daily)->text(), "Fixed daily");
}

TEST_F(BudgetSheetsTest, TheCategoryFilterGivesNothingAllOrTheChosenIds) {
    const QList<Category> five{test::category("a", "A"), test::category("b", "B"), test::category("c", "C"),
                               test::category("d", "D"), test::category("e", "E")};
    // In both initial and expected an empty set means every category. An absent initial value also
    // means every category, while an absent expected value means the sheet was cancelled.
    struct Case {
        const char* name;
        QList<Category> categories;
        std::optional<QSet<QString>> initial;
        std::function<void(BudgetCategoryFilterSheet&)> act;
        bool confirm;
        std::optional<QSet<QString>> expected;
    };
    const auto none = [](BudgetCategoryFilterSheet&) {};
    // A full selection is normalised to the empty set, whether it came from the defaults, from all
    // five ids or from "select all". An id such as "gone" that has no checkbox survives OK, but
    // "select all" replaces it. Unchecking "c" from the full set leaves the other four ids.
    const Case cases[] = {
        {"no selection, OK at once", five, std::nullopt, none, true, QSet<QString>{}},
        {"an empty selection, OK at once", five, QSet<QString>{}, none, true, QSet<QString>{}},
        {"every id given", five, QSet<QString>{"a", "b", "c", "d", "e"}, none, true, QSet<QString>{}},
        {"one of five unchecked", five, std::nullopt, [](BudgetCategoryFilterSheet& s) { s.checkBox("c")->click(); }, true,
         QSet<QString>{"a", "b", "d", "e"}},
        {"an id no longer offered stays", five, QSet<QString>{"a", "gone"}, none, true, QSet<QString>{"a", "gone"}},
        {"select all drops it", five, QSet<QString>{"a", "gone"},
         [](BudgetCategoryFilterSheet& s) { s.toggleAllButton()->click(); }, true, QSet<QString>{}},
        {"cancel", five, QSet<QString>{"a"}, [](BudgetCategoryFilterSheet& s) { s.checkBox("b")->click(); }, false,
         std::nullopt},
        {"no categories, a selection kept", {}, QSet<QString>{"x"}, none, true, QSet<QString>{"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fireAndForget([&]() -> QCoro::Task<void> {
            const std::optional<QSet<QString>> result = co_await BudgetCategoryFilterSheet::show(&host, c.categories, c.initial);
            EXPECT_EQ(result, c.expected);
        }());
        auto* sheet = openSheet<BudgetCategoryFilterSheet>();
        ASSERT_TRUE(sheet);
        c.act(*sheet);
        QTest::mouseClick(c.confirm ? sheet->confirmButton() : sheet->cancelButton(), Qt::LeftButton);
        // Waits until the sheet is deleted, not just hidden, so that the next round cannot pick up
        // the old one.
        ASSERT_TRUE(processEventsUntil([&] { return host.findChildren<BudgetCategoryFilterSheet*>().isEmpty(); }));
    }

    // "Deselect all" empties the selection and disables OK; with no categories nothing counts as all.
    BudgetCategoryFilterSheet sheet(five, std::nullopt, &host);
    EXPECT_EQ(sheet.toggleAllButton()->text(), "Deselect all");
    sheet.toggleAllButton()->click();
    EXPECT_EQ(sheet.countLabel()->text(), "0");
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    EXPECT_EQ(sheet.toggleAllButton()->text(), "Select all");
    sheet.toggleAllButton()->click();
    EXPECT_TRUE(sheet.checkBox("e")->isChecked());
    BudgetCategoryFilterSheet empty({}, std::nullopt, &host);
    // Here nothing is selected and nothing can be. In the table row without categories OK did
    // work, because the initial "x" still counted as a selection.
    EXPECT_FALSE(empty.confirmButton()->isEnabled());
}

// Pages count from 0, so page 2 is the third and last, where the button reads "OK" and closes the
// sheet instead of moving on.
TEST_F(BudgetSheetsTest, TheGuidePagesMoveByButtonAndArrowKeys) {
    {
        // The inner scope ends the Korean setting before the guide is opened again, since the
        // button texts below are in English.
        test::ScopedLanguage korean(AppLanguage::Korean);
        BudgetGuideSheet sheet(&host);
        EXPECT_EQ(sheet.findChild<QLabel*>("budget_guide_title_0")->text(), "Quillet 예산");
    }
    fireAndForget(BudgetGuideSheet::show(&host));
    auto* sheet = openSheet<BudgetGuideSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nextButton()->text(), "Next");
    QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->currentPage(), 2);
    EXPECT_EQ(sheet->nextButton()->text(), "OK");
    QTest::keyClick(sheet, Qt::Key_Left);
    EXPECT_EQ(sheet->currentPage(), 1);
    EXPECT_EQ(sheet->nextButton()->text(), "Next");
    QTest::keyClick(sheet, Qt::Key_Right);
    QTest::keyClick(sheet, Qt::Key_Right);  // stays on the last page
    EXPECT_EQ(sheet->currentPage(), 2);
    QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return host.findChildren<BudgetGuideSheet*>().isEmpty(); }));
}

// The card gets the amount for the whole cycle even in daily mode, and derives the daily figure
// from the number of days.
TEST_F(BudgetSheetsTest, TheSummaryCardRows) {
    const CurrencyFormatter won(CurrencyConfig::fromCode("KRW"));
    const QList<FixedExpense> excluded{FixedExpense{.id = "x", .amount = 9000, .isExcludedFromBudget = true}};
    const QList<FixedExpense> cafe{FixedExpense{.id = "c", .amount = 9000, .categoryId = QString("cafe")}};
    {
        // 300,000 over 30 days is 10,000 a day. The only fixed expense is excluded from the
        // budget, so the note must not be created at all.
        BudgetSummaryCard card(300000, excluded, std::nullopt, true, 30, won, &host);
        EXPECT_EQ(text(card, "budget_summary_daily_amount"), "10,000원");
        EXPECT_EQ(text(card, "budget_summary_total_label"), "This cycle's total (Daily budget × 30 days)");
        EXPECT_EQ(text(card, "budget_summary_total_amount"), "300,000원");
        EXPECT_EQ(card.findChild<QWidget*>("budget_summary_fixed_note"), nullptr);
    }
    {
        // With 0 days there is nothing to divide by, so the card shows the monthly row even though
        // daily mode is on.
        BudgetSummaryCard card(300000, cafe, QSet<QString>{"food"}, true, 0, won, &host);
        EXPECT_EQ(text(card, "budget_summary_monthly_amount"), "300,000원");
        EXPECT_EQ(card.findChild<QWidget*>("budget_summary_divide"), nullptr);
        EXPECT_EQ(card.findChild<QWidget*>("budget_summary_fixed_note"), nullptr);  // not an included category
    }
    // 100,000 / 31 is 3225.8, shown rounded as 3,226. The 9,000 expense is in an included
    // category, so the note appears, but it is not subtracted from the amount.
    BudgetSummaryCard card(100000, cafe, QSet<QString>{"cafe"}, false, 31, won, &host);
    EXPECT_EQ(text(card, "budget_summary_monthly_amount"), "100,000원");
    EXPECT_EQ(text(card, "budget_summary_divide_amount"), "3,226원");
    EXPECT_EQ(text(card, "budget_summary_divide_sub"), "Available ÷ 31 days");
    EXPECT_NE(card.findChild<QWidget*>("budget_summary_fixed_note"), nullptr);  // also in monthly mode
}

}  // namespace
}  // namespace quillet
