/*
 * Builds budget edit forms and the sheet that shows them, changes them as a user would, and checks
 * what comes out. The form tests work on plain values: a form is filled from defaults or from a
 * stored budget, and build() turns it into either a budget or a flag that names the field to
 * correct. The sheet tests drive real widgets found by object name, so those names are part of
 * what the sheet must keep. Saving, deleting and closing may first open a choice dialog, which has
 * to be answered before the sheet ends with a result or without one. Animations and delayed steps
 * are moved on by hand or by the fake clock, so no test waits for real time.
 */
#include "app/navigator/desktop_navigator.h"
#include "features/budget/presentation/custom_budget_edit_form.h"
#include "features/budget/presentation/desktop/budget_choice_dialog.h"
#include "features/budget/presentation/desktop/custom_budget_edit_sheet.h"
#include "features/budget/presentation/desktop/emoji_picker_sheet.h"
#include "in_memory_ledger_stores.h"
#include "l10n/app_language.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "support/visible_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

// The stored budget that edits are compared with. A call builds a new, equal value, so a test can
// change one copy and compare the result with a second call. Rollover is on and there are two
// categories, which gives the apply-mode cases something to switch off and to reorder.
CustomBudgetEntity recurringBudget() {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("b-1");
    budget.name = QStringLiteral("Allowance");
    budget.emoji = QStringLiteral("pets");
    budget.amount = 300000;
    budget.categoryIds = {QStringLiteral("food"), QStringLiteral("cafe")};
    budget.periodType = CustomBudgetPeriodType::monthly;
    budget.startDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    budget.rolloverEnabled = true;
    budget.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    return budget;
}

// Passes each rule of build(), so a case that breaks one field shows the rule for that field. The
// spaces around the name and the leading zeros of the amount are deliberate: the built budget must
// hold "Trips" and 120.
CustomBudgetEditForm validForm() {
    CustomBudgetEditForm form = CustomBudgetEditForm::initial(std::nullopt, QDate(2025, 4, 15));
    form.nameText = QStringLiteral("  Trips ");
    form.amountText = QStringLiteral("00120");
    form.selectedCategoryIds = {QStringLiteral("food")};
    return form;
}

class CustomBudgetEditSheetTest : public ::testing::Test {
protected:
    // The theme goes onto the application before a test creates its sheet. qApp is dereferenced
    // here, so a QApplication must already exist when the fixture is built.
    CustomBudgetEditSheetTest() { AppTheme::apply(*qApp, false); }

    // Reads the categories member at the moment of the call, so a test that wants more chips has
    // to append them first. Events are processed after show() so that the layout has run before
    // positions and focus are looked at. The caller owns the sheet and can read its result after
    // it has hidden itself.
    std::unique_ptr<CustomBudgetEditSheet> openSheet(std::optional<CustomBudgetEntity> existing) {
        auto sheet = std::make_unique<CustomBudgetEditSheet>(categories, std::move(existing));
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }
    // Presses the button with the given object name in the dialog that is open over the sheet,
    // then lets the sheet react before the caller checks it. The name must belong to a button of
    // that dialog. A failed ASSERT leaves just this helper, so the calling test runs on with the
    // failure recorded.
    static void answer(QWidget* sheet, const char* button) {
        BudgetChoiceDialog* dialog = test::visibleDialog<BudgetChoiceDialog>(*sheet);
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton*>(button)->click();
        QApplication::processEvents();
    }

    // Held as a member so that it lasts for the whole test: the messages and titles compared below
    // are the English ones.
    test::ScopedLanguage english{AppLanguage::English};
    // Time stands still until a test advances this clock, which is how the delayed glide below is
    // started.
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(10, 30))};
    QList<Category> categories{test::ledgerCategory("food", "Food"), test::ledgerCategory("cafe", "Cafe"), test::ledgerCategory("pets", "Pets")};
};

TEST(CustomBudgetEditFieldTest, TextForms) {
    // The prefix of the text is not the name of the C++ type, so it has to be kept by hand when
    // the enum is renamed.
    EXPECT_EQ(toString(CustomBudgetEditField::name), "_EditField.name");
    EXPECT_EQ(toString(CustomBudgetEditField::endDate), "_EditField.endDate");
    EXPECT_EQ(toString(CustomBudgetEditField::interval), "_EditField.interval");
}

// build() stops at the first broken rule, in the order name, amount, categories, then the end date
// of a one-off or the interval of a repeating budget.
TEST_F(CustomBudgetEditSheetTest, TheRulesAreCheckedInOrder) {
    // An absent flagged field means that build() must succeed; message is then not looked at.
    struct Case {
        const char* name;
        std::function<void(CustomBudgetEditForm&)> change;
        std::optional<CustomBudgetEditField> flagged;
        QString message;
    };
    // Two rows break two rules at once to prove the order. The blank name also has no amount, yet
    // the name is flagged; the missing category also lacks an end date, yet the categories are
    // flagged. The long amount has 20 digits and is above 9223372036854775807, so it counts as no
    // amount instead of wrapping round to a wrong number.
    const Case cases[] = {
        {"blank name", [](CustomBudgetEditForm& f) { f.nameText = "   "; f.amountText.clear(); },
         CustomBudgetEditField::name, "Please enter a name"},
        {"zero amount", [](CustomBudgetEditForm& f) { f.amountText = "0"; }, CustomBudgetEditField::amount,
         "Please enter an amount"},
        {"amount too long for 64 bits", [](CustomBudgetEditForm& f) { f.amountText = "99999999999999999999"; },
         CustomBudgetEditField::amount, "Please enter an amount"},
        {"no category", [](CustomBudgetEditForm& f) { f.selectedCategoryIds.clear(); f.chooseOneOff(); },
         CustomBudgetEditField::categories, "Please select at least one category"},
        {"one-off without an end date", [](CustomBudgetEditForm& f) { f.chooseOneOff(); }, CustomBudgetEditField::endDate,
         "Please select an end date"},
        {"every 0 days", [](CustomBudgetEditForm& f) {
             f.chooseRecurringType(CustomBudgetPeriodType::everyNDays);
             f.setIntervalText("0");
         },
         CustomBudgetEditField::interval, "Interval must be at least 1 day"},
        {"a monthly budget ignores a broken interval", [](CustomBudgetEditForm& f) { f.setIntervalText(""); },
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomBudgetEditForm form = validForm();
        c.change(form);
        // The first argument is the budget being edited. With none, the id passed as the second
        // argument becomes the id of the new budget.
        const auto built = form.build(std::nullopt, "new-id");
        if (c.flagged) {
            ASSERT_TRUE(std::holds_alternative<CustomBudgetEditFlag>(built));
            EXPECT_EQ(std::get<CustomBudgetEditFlag>(built).field, *c.flagged);
            EXPECT_EQ(std::get<CustomBudgetEditFlag>(built).message, c.message);
        } else {
            // Reached by the monthly row alone. Its interval text is neither checked nor saved,
            // which is why recurIntervalDays must be absent.
            ASSERT_TRUE(std::holds_alternative<CustomBudgetEntity>(built));
            const CustomBudgetEntity budget = std::get<CustomBudgetEntity>(built);
            EXPECT_EQ(budget.name, "Trips");
            EXPECT_EQ(budget.amount, 120);
            EXPECT_EQ(budget.recurIntervalDays, std::nullopt);
            EXPECT_EQ(budget.id, "new-id");
        }
    }

    // What the other period kind used is not saved.
    CustomBudgetEditForm oneOff = validForm();
    oneOff.rolloverEnabled = true;
    oneOff.chooseOneOff();
    // Without this date build() would return the end date flag, and std::get for the budget would
    // throw.
    oneOff.endDate = QDate(2025, 5, 1);
    const auto saved = std::get<CustomBudgetEntity>(oneOff.build(std::nullopt, "x"));
    EXPECT_FALSE(saved.rolloverEnabled);
    EXPECT_EQ(saved.endDate, QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
    // endDate is still 1 May from the step above unless the switch clears it; either way a
    // repeating budget must be saved without one.
    oneOff.chooseRecurring();
    EXPECT_EQ(std::get<CustomBudgetEntity>(oneOff.build(std::nullopt, "x")).endDate, std::nullopt);
}

TEST_F(CustomBudgetEditSheetTest, ANewBudgetStartsWithDefaultsAndTheSnapshotIgnoresOrderAndSpaces) {
    const CustomBudgetEditForm form = CustomBudgetEditForm::initial(std::nullopt, QDate(2025, 4, 15));
    EXPECT_EQ(form.emoji, "savings");
    EXPECT_EQ(form.periodType, CustomBudgetPeriodType::monthly);
    EXPECT_EQ(form.startDate, QDate(2025, 4, 15));
    EXPECT_EQ(form.intervalText, "7");
    EXPECT_FALSE(form.rolloverEnabled);
    EXPECT_TRUE(form.selectedCategoryIds.isEmpty());

    CustomBudgetEditForm edited = CustomBudgetEditForm::initial(recurringBudget(), QDate(2025, 4, 15));
    // The snapshot is a text that stands for the state of the form, so it must be taken before the
    // edits it is compared with. It leaves out the order of the categories and the outer spaces of
    // the name, while selectedCategoryIds itself keeps the order in which they were picked.
    const QString before = edited.snapshot();
    // The first toggle takes "food" out and leaves "cafe"; the second appends it at the end.
    edited.toggleCategory("food");
    edited.toggleCategory("food");  // now after "cafe": only the order changed
    edited.nameText = "  Allowance  ";
    EXPECT_EQ(edited.snapshot(), before);
    EXPECT_EQ(edited.selectedCategoryIds, (QStringList{"cafe", "food"}));

    // An existing one-off keeps monthly as the type "Repeat" returns to; the
    // chosen recurring type survives a trip to "Date range".
    CustomBudgetEntity oneOff = recurringBudget();
    oneOff.periodType = CustomBudgetPeriodType::oneOff;
    oneOff.amount = 0;
    CustomBudgetEditForm fromOneOff = CustomBudgetEditForm::initial(oneOff, QDate(2025, 4, 15));
    EXPECT_EQ(fromOneOff.amountText, "");
    fromOneOff.chooseRecurring();
    EXPECT_EQ(fromOneOff.periodType, CustomBudgetPeriodType::monthly);
    fromOneOff.chooseRecurringType(CustomBudgetPeriodType::everyNDays);
    fromOneOff.chooseOneOff();
    fromOneOff.chooseRecurring();
    EXPECT_EQ(fromOneOff.periodType, CustomBudgetPeriodType::everyNDays);

    // A later start date drops an earlier end date.
    fromOneOff.endDate = QDate(2025, 3, 20);
    // The end, 20 March, would lie one day before the new start, 21 March, so the form clears it
    // and the user has to pick another.
    fromOneOff.setStartDate(QDate(2025, 3, 21));
    EXPECT_EQ(fromOneOff.endDate, std::nullopt);
}

TEST_F(CustomBudgetEditSheetTest, TheApplyModeIsAskedOnlyWhenARecurringBudgetsSettingsChanged) {
    struct Case {
        const char* name;
        std::function<void(CustomBudgetEntity&)> change;
        bool oneOff;
        bool asks;
    };
    // Amount, category set and rollover count as settings; name, icon and start date do not.
    // Categories are compared as sets, so "cafe, food, food" equals the stored "food, cafe" in
    // spite of the order and the repeat.
    const Case cases[] = {
        {"name, icon and start date", [](CustomBudgetEntity& b) {
             b.name = "Other";
             b.emoji = "home";
             b.startDate = b.startDate.addDays(3);
         }, false, false},
        {"amount", [](CustomBudgetEntity& b) { b.amount += 1; }, false, true},
        {"category set", [](CustomBudgetEntity& b) { b.categoryIds << "pets"; }, false, true},
        {"categories reordered", [](CustomBudgetEntity& b) { b.categoryIds = {"cafe", "food", "food"}; }, false, false},
        {"rollover", [](CustomBudgetEntity& b) { b.rolloverEnabled = false; }, false, true},
        {"amount of a one-off", [](CustomBudgetEntity& b) { b.amount += 1; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomBudgetEntity existing = recurringBudget();
        // The type is changed before the candidate is copied, so both sides are one-offs and the
        // amount is the one difference between them.
        if (c.oneOff) existing.periodType = CustomBudgetPeriodType::oneOff;
        CustomBudgetEntity candidate = existing;
        c.change(candidate);
        EXPECT_EQ(asksApplyMode(existing, candidate), c.asks);
    }
    // A new budget has no earlier settings, so there is nothing to choose between.
    EXPECT_FALSE(asksApplyMode(std::nullopt, recurringBudget()));
}

TEST_F(CustomBudgetEditSheetTest, AFlaggedFieldShakesShowsTheMessageAndTakesFocusWhereItHasAField) {
    auto sheet = openSheet(std::nullopt);
    sheet->findChild<QLineEdit*>("custom_budget_name")->setText("Trips");
    QLineEdit* amount = sheet->findChild<QLineEdit*>("custom_budget_amount");
    // Typed key by key so that the field can refuse the letter; setText() does not pass through
    // the checks a line edit makes on typed text.
    QTest::keyClicks(amount, "12a3");
    EXPECT_EQ(amount->text(), "123");
    // Name and amount are in order now, so the categories are the first rule to fail. They have no
    // text field, so the message and the shake are what the user gets.
    sheet->save();
    EXPECT_EQ(sheet->shakingField(), CustomBudgetEditField::categories);
    EXPECT_EQ(sheet->findChild<QLabel*>("custom_budget_error")->text(), "Please select at least one category");
    EXPECT_FALSE(sheet->result());

    // Now the amount and the categories are both wrong. The amount comes earlier in the order, so
    // the flag moves to it and the cursor goes there.
    amount->clear();
    sheet->save();
    EXPECT_EQ(sheet->shakingField(), CustomBudgetEditField::amount);
    EXPECT_EQ(sheet->focusWidget(), amount);
    auto* shake = sheet->findChild<QVariantAnimation*>("custom_budget_shake");
    ASSERT_TRUE(shake);
    // Jumping to the end runs the finishing step at once instead of waiting for it.
    shake->setCurrentTime(700);  // the end of the shake clears the flag, not the message
    EXPECT_EQ(sheet->shakingField(), std::nullopt);
    EXPECT_EQ(sheet->errorMessage(), "Please enter an amount");
}

TEST_F(CustomBudgetEditSheetTest, ChipsWrapByTheirWidthAndAFlaggedFieldGlidesIntoView) {
    // Long and short names alternate, from c0 "Garden & home" to c11 "Tea", so a layout with equal
    // columns would fail the width checks. They are added before openSheet() because the sheet
    // gets its categories on construction.
    for (int i = 0; i < 12; ++i)
        categories << test::ledgerCategory(QStringLiteral("c%1").arg(i), i % 2 ? QStringLiteral("Tea") : QStringLiteral("Garden & home"));
    auto sheet = openSheet(std::nullopt);
    // The width decides how many chips fit on a line, and the height is small enough that the
    // content has to scroll. A change to either can break the row checks below.
    sheet->resize(520, 420);
    QApplication::processEvents();
    // Chips are as wide as their names: a row holds as many as fit.
    QWidget* food = sheet->findChild<QPushButton*>("custom_budget_chip_food");
    QWidget* cafe = sheet->findChild<QPushButton*>("custom_budget_chip_cafe");
    QWidget* pets = sheet->findChild<QPushButton*>("custom_budget_chip_pets");
    QWidget* first = sheet->findChild<QPushButton*>("custom_budget_chip_c0");
    EXPECT_EQ(food->y(), first->y());  // four on the first line, more than a 3-column grid
    EXPECT_LT(cafe->width(), first->width());
    EXPECT_EQ(food->y(), pets->y());
    // Qt takes a single "&" in a button text as the mark of a shortcut key and hides it, so the
    // sheet has to double it.
    EXPECT_EQ(static_cast<QPushButton*>(first)->text(), "Garden && home");  // shown with its "&"
    QWidget* last = sheet->findChild<QPushButton*>("custom_budget_chip_c11");
    EXPECT_GT(last->y(), food->y() + food->height());  // wrapped onto further lines

    auto* scroll = sheet->findChild<QScrollArea*>("custom_budget_edit_scroll");
    QScrollBar* bar = scroll->verticalScrollBar();
    // Without a scroll range the glide would have no distance to cover and the checks on it would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // Starting at the very bottom puts the name row out of view.
    bar->setValue(bar->maximum());
    sheet->save();  // blank name: the name row, at the top, is flagged
    auto* glide = sheet->findChild<QVariantAnimation*>("custom_budget_scroll");
    ASSERT_TRUE(glide);
    // save() prepares the glide but does not start it. It begins once the fake clock has moved on
    // and the events have been processed.
    EXPECT_NE(glide->state(), QAbstractAnimation::Running);
    clock.advance(300);
    QApplication::processEvents();
    ASSERT_EQ(glide->state(), QAbstractAnimation::Running);
    EXPECT_EQ(glide->duration(), 250);
    EXPECT_EQ(glide->endValue().toInt(), 0);  // as far up as the list goes
    // Half of the 250 duration. The bar must be strictly between its two ends here, which tells a
    // gradual glide from a jump.
    glide->setCurrentTime(125);
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), bar->maximum());
    glide->setCurrentTime(250);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CustomBudgetEditSheetTest, OnANavigatorTheSheetIsAPageWhoseBackRequestsAskFirst) {
    ProviderContainer container;
    // The page builder returns a bare widget for whatever page it is asked for, so the edit sheet
    // found on top later was put there by ask() and not by this builder.
    DesktopNavigator navigator(container, [](const PageContext&) { return new QWidget; });
    navigator.resize(600, 800);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    // ask() hands back a task that ends when the sheet does. It is kept here and awaited after
    // save(), because waiting for it earlier would block with nobody to answer.
    auto asked = CustomBudgetEditSheet::ask(navigator.topScreen(), categories, std::nullopt);
    ASSERT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.currentLocation(), "/budget/custom/edit");
    auto* sheet = qobject_cast<CustomBudgetEditSheet*>(navigator.topScreen());
    ASSERT_TRUE(sheet);
    // One picked category is enough to make the form differ from its start, which is what turns
    // the back request into a question.
    sheet->findChild<QPushButton*>("custom_budget_chip_cafe")->click();
    EXPECT_FALSE(navigator.maybePop());  // held: the sheet asks instead
    QApplication::processEvents();
    answer(sheet, "budget_choice_no");  // keep editing
    EXPECT_EQ(navigator.depth(), 2);
    sheet->findChild<QLineEdit*>("custom_budget_name")->setText("Trips");
    sheet->findChild<QLineEdit*>("custom_budget_amount")->setText("5000");
    sheet->save();
    const std::optional<CustomBudgetEditResult> result = test::awaitTask(std::move(asked));
    ASSERT_TRUE(result);
    // ask() was given no existing budget, so the result is marked as new. The page has also left
    // the navigator by then, which brings the depth back from 2 to 1.
    EXPECT_TRUE(result->isNew);
    EXPECT_EQ(result->budget.amount, 5000);
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(CustomBudgetEditSheetTest, ADoubleSaveSavesOnceWithTheChosenApplyMode) {
    auto sheet = openSheet(recurringBudget());
    QLineEdit* amount = sheet->findChild<QLineEdit*>("custom_budget_amount");
    // The typed digits replace the selected 300000; without the selection they would be added to
    // it.
    amount->selectAll();
    QTest::keyClicks(amount, "250000");
    // The amount of a repeating budget has changed, so save() opens the apply-mode question and
    // there is no result until it is answered.
    sheet->save();
    sheet->save();  // ignored while the question is open
    EXPECT_EQ(sheet->findChildren<BudgetChoiceDialog*>().size(), 1);
    EXPECT_EQ(test::visibleDialog<BudgetChoiceDialog>(*sheet)->findChild<QLabel*>("budget_choice_title")->text(), "When to apply changes");
    // The button names are shared by the different questions. In this one "no" means from the next
    // period on, not cancel, so the sheet still saves.
    answer(sheet.get(), "budget_choice_no");
    ASSERT_TRUE(sheet->result());
    EXPECT_EQ(sheet->result()->applyMode, CustomBudgetApplyMode::nextPeriod);
    EXPECT_FALSE(sheet->result()->isNew);
    EXPECT_EQ(sheet->result()->budget.amount, 250000);
    // The id and the creation time come from the budget being edited; a fresh one would make the
    // save look like another budget.
    EXPECT_EQ(sheet->result()->budget.id, "b-1");
    EXPECT_EQ(sheet->result()->budget.createdAt, recurringBudget().createdAt);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(CustomBudgetEditSheetTest, DeletingCarriesTheBudgetAsItWasAndClosingAsksOnlyAfterAChange) {
    auto sheet = openSheet(recurringBudget());
    // This edit must be lost: the delete result carries the stored budget, still named
    // "Allowance", and not the contents of the form.
    sheet->findChild<QLineEdit*>("custom_budget_name")->setText("Renamed");
    sheet->requestDelete();
    answer(sheet.get(), "budget_choice_yes");
    ASSERT_TRUE(sheet->result());
    EXPECT_TRUE(sheet->result()->isDeleted);
    EXPECT_EQ(sheet->result()->budget, recurringBudget());

    auto unchanged = openSheet(recurringBudget());
    // Outer spaces are not a change, so the sheet closes without a question.
    unchanged->findChild<QLineEdit*>("custom_budget_name")->setText(" Allowance ");
    unchanged->requestClose();
    EXPECT_TRUE(unchanged->findChildren<BudgetChoiceDialog*>().isEmpty());
    EXPECT_FALSE(unchanged->isVisible());

    auto changed = openSheet(std::nullopt);
    changed->findChild<QPushButton*>("custom_budget_chip_cafe")->click();
    changed->requestClose();
    answer(changed.get(), "budget_choice_no");  // keep editing
    EXPECT_TRUE(changed->isVisible());
    EXPECT_EQ(changed->form().selectedCategoryIds, QStringList{"cafe"});
    changed->requestClose();
    answer(changed.get(), "budget_choice_yes");
    EXPECT_FALSE(changed->isVisible());
    // Discarding leaves no result, which is how the caller tells it from a save or a delete.
    EXPECT_FALSE(changed->result());
}

TEST_F(CustomBudgetEditSheetTest, TheIconPickerOffersTwentyFiveIconsWithKoreanCaptions) {
    const auto& choices = EmojiPickerBottomSheet::choices();
    ASSERT_EQ(choices.size(), 25u);
    EXPECT_EQ(choices.front().iconName, "restaurant");
    EXPECT_EQ(choices[11].iconName, "savings");
    EXPECT_EQ(choices.back().iconName, "more_horiz");
    EXPECT_EQ(EmojiPickerBottomSheet::selectedIconFor(QStringLiteral("savings")), "savings");
    // A name that matches no choice selects nothing, just as an absent one does.
    EXPECT_EQ(EmojiPickerBottomSheet::selectedIconFor(QStringLiteral("payments")), std::nullopt);
    EXPECT_EQ(EmojiPickerBottomSheet::selectedIconFor(std::nullopt), std::nullopt);
    // A stored emoji character, unlike an icon name, is first mapped to an icon: the pizza becomes
    // "restaurant".
    const std::optional<QString> legacy = EmojiPickerBottomSheet::selectedIconFor(QStringLiteral("🍕"));
    EXPECT_EQ(legacy, "restaurant");

    for (AppLanguage language : {AppLanguage::Korean, AppLanguage::Japanese, AppLanguage::English}) {
        // Replaces the English of the fixture for one pass, and has to come before the picker is
        // built. The caption must be the same Korean word in each of the three languages.
        test::ScopedLanguage scoped(language);
        EmojiPickerBottomSheet sheet(QStringLiteral("savings"));
        QWidget* cell = sheet.findChild<QWidget*>("emoji_cell_savings");
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->toolTip(), "저축");
        EXPECT_TRUE(cell->property("selected").toBool());
        EXPECT_FALSE(sheet.findChild<QWidget*>("emoji_cell_pets")->property("selected").toBool());
    }
    // Choosing the current icon still answers it.
    EmojiPickerBottomSheet sheet(QStringLiteral("savings"));
    sheet.choose("savings");
    EXPECT_EQ(sheet.result(), "savings");
}

}  // namespace
}  // namespace quillet
