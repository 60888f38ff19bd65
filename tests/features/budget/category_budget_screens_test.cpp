/*
 * Runs the category budget page of a shared ledger from its widgets down to an in-memory store.
 * The provider container replaces the locale, the currency and the store factory, so whatever the
 * page loads or saves goes through the fixture's store, whose list of writes the tests compare.
 * For an edit ended in the page, the tests advance the fake clock by 300 ms before they look for
 * the write; a confirmed delete or a closed page must write without that.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/category_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/budget_choice_dialog.h"
#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "features/budget/presentation/desktop/category_budget_tile.h"
#include "features/budget/presentation/desktop/emoji_picker_sheet.h"
#include "features/category/data/category_store_provider.h"
#include "in_memory_ledger_stores.h"
#include "support/visible_dialog.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGraphicsOpacityEffect>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::InMemoryCategoryStore;
using test::processEventsUntil;
using test::StoreWrite;
using test::storeWrite;
using test::settleEvents;

// The container is declared last because its factory captures this and hands out the store; being
// destroyed first, it is gone before the store, the clock and the analytics.
class CategoryBudgetScreensTest : public ::testing::Test {
protected:
    CategoryBudgetScreensTest() { AppTheme::apply(*qApp, false); }

    // The window is activated because a field gets focus events only in an active window, and
    // editing starts with focus. Settling the events lets the first load finish, so the tiles or
    // the error text exist on return. The caller owns the page and can close it early by resetting
    // the pointer.
    std::unique_ptr<CategoryBudgetSettingsBody> openBody() {
        auto body = std::make_unique<CategoryBudgetSettingsBody>(container, LedgerRef::shared("group-1"));
        body->resize(640, 720);
        body->show();
        body->activateWindow();
        QApplication::setActiveWindow(body.get());
        settleEvents();
        return body;
    }
    QLineEdit* field(CategoryBudgetSettingsBody& body, const QString& id) { return body.tile(id)->amountField(); }
    // The slot beside an amount stacks its contents and shows one at a time. It is reached through
    // the done button, so that button must stay a direct child of the slot and the slot must keep
    // a QStackedLayout, or the cast is invalid.
    QString slotShown(CategoryBudgetSettingsBody& body, const QString& id) {
        auto* slot = body.tile(id)->findChild<QWidget*>("budget_done_button")->parentWidget();
        return static_cast<QStackedLayout*>(slot->layout())->currentWidget()->objectName();
    }
    // Focus is settled before the keys are sent, so the row is already being edited when the first
    // character arrives. Text goes in at the cursor or over the selection, which is why callers
    // use selectAll to replace an amount.
    void type(QLineEdit* target, const QString& text) {
        target->setFocus();
        settleEvents();
        QTest::keyClicks(target, text);
    }
    // Moving the clock alone is not enough: work that has become due still needs the event loop to
    // run.
    void advance(qint64 ms) {
        clock.advance(ms);
        settleEvents();
    }
    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock;
    test::RecordedAnalytics analytics;
    // "food" starts without a budget and with a fixed icon; "cafe" starts with 10,000 and an icon
    // that can be changed.
    std::shared_ptr<InMemoryCategoryStore> store = std::make_shared<InMemoryCategoryStore>(
        QList<Category>{test::ledgerCategory("food", "Food", std::nullopt, true), test::ledgerCategory("cafe", "Cafe", 10000, false, "local_cafe")});
    // The factory returns the same store for every request, so a test can change its data or make
    // it fail while the page is open.
    ProviderContainer container{
        {appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
         currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
         sharedCategoryStoreFactoryProvider.overrideWithValue(
             [this](ProviderContainer&, const QString&, const QList<DefaultCategory>&) -> std::shared_ptr<CategoryStore> {
                 return store;
             })}};
};

TEST_F(CategoryBudgetScreensTest, TheSlotShowsDoneWhileTypingAndAnAmountIsReportedOnce) {
    auto body = openBody();
    ASSERT_TRUE(body->tile("food"));
    // A missing budget is shown as 0. With no budget and no edit there is nothing to delete or
    // finish, so the slot of "food" holds a hidden placeholder.
    EXPECT_EQ(field(*body, "cafe")->text(), "10,000");
    EXPECT_EQ(field(*body, "food")->text(), "0");
    EXPECT_EQ(slotShown(*body, "cafe"), "budget_delete_button");
    EXPECT_EQ(slotShown(*body, "food"), "budget_done_button_hidden");
    EXPECT_EQ(body->findChild<QLabel*>("category_budget_banner")->text(),
              "Ledger category budgets are stored separately from personal category budgets.");

    QLineEdit* food = field(*body, "food");
    food->selectAll();
    type(food, "5000");
    EXPECT_EQ(food->text(), "5,000");
    EXPECT_EQ(slotShown(*body, "food"), "budget_done_button");
    body->tile("food")->findChild<QPushButton*>("budget_done_button")->click();
    settleEvents();
    EXPECT_FALSE(body->tile("food")->isEditing());
    body->tile("food")->finishEditing();  // "Done" again reports nothing more
    // The save is delayed, so a second report would also have arrived by now. Comparing the whole
    // list, not just its last entry, catches a duplicate.
    advance(300);
    EXPECT_EQ(store->writes, (std::vector<StoreWrite>{storeWrite("updateBudget", "food", 5000)}));
    EXPECT_EQ(slotShown(*body, "food"), "budget_delete_button");

    // Emptying a field removes the budget; a click outside the field ends the edit.
    QLineEdit* cafe = field(*body, "cafe");
    // Typing an empty text only gives the field focus, which starts the edit; clear() then empties
    // it.
    type(cafe, "");
    cafe->clear();
    QTest::mouseClick(body->findChild<QLabel*>("category_budget_banner"), Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(body->tile("cafe")->isEditing());
    advance(300);
    // An emptied field is stored as no budget, not as a budget of 0.
    EXPECT_EQ(store->writes.back(), storeWrite("updateBudget", "cafe", std::nullopt));
}

TEST_F(CategoryBudgetScreensTest, TheSlotCrossFadesFromItsOldContent) {
    auto body = openBody();
    CategoryBudgetTile* tile = body->tile("food");
    auto* fade = tile->findChild<QVariantAnimation*>("budget_slot_fade");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);  // a new tile shows its slot at once
    // Focus switches the slot from the placeholder to the done button, and the fade has to start
    // within this call, since no events are processed before the check.
    field(*body, "food")->setFocus();
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 160);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::OutCubic);
    auto opacity = [](QWidget* content) { return static_cast<QGraphicsOpacityEffect*>(content->graphicsEffect())->opacity(); };
    auto* done = tile->findChild<QWidget*>("budget_done_button");
    auto* hidden = tile->findChild<QWidget*>("budget_done_button_hidden");
    // The time is set by hand so the check does not depend on real time. Halfway through, OutCubic
    // has covered 1 - 0.5³ = 0.875 of the way, hence an opacity above 0.5 but below 1, with the
    // old content at the remainder.
    fade->setCurrentTime(80);
    EXPECT_TRUE(hidden->isVisible());  // the old content fades out under the new one
    EXPECT_GT(opacity(done), 0.5);
    EXPECT_LT(opacity(done), 1.0);
    EXPECT_NEAR(opacity(hidden), 1 - opacity(done), 1e-9);
    // At the end the old content is hidden and its opacity is put back to 1, so it is not
    // transparent when the slot shows it again.
    fade->setCurrentTime(160);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(opacity(done), 1.0);
    EXPECT_EQ(opacity(hidden), 1.0);
}

TEST_F(CategoryBudgetScreensTest, DeletingAsksFirstAndSendsOneClickEvent) {
    auto body = openBody();
    body->tile("cafe")->findChild<QToolButton*>("budget_delete_button")->click();
    settleEvents();
    BudgetChoiceDialog* dialog = test::visibleDialog<BudgetChoiceDialog>(*body);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("budget_choice_message")->text(),
              "Delete the \"Cafe\" category budget?\nIt will also disappear from the home screen card.\nYour recorded "
              "expenses will be kept.");
    // Declining must leave both the store and the shown amount as they were.
    dialog->findChild<QPushButton*>("budget_choice_no")->click();
    settleEvents();
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(field(*body, "cafe")->text(), "10,000");

    body->tile("cafe")->findChild<QToolButton*>("budget_delete_button")->click();
    settleEvents();
    test::visibleDialog<BudgetChoiceDialog>(*body)->findChild<QPushButton*>("budget_choice_yes")->click();
    settleEvents();
    EXPECT_EQ(field(*body, "cafe")->text(), "0");
    // Unlike a typed amount, a confirmed delete reaches the store without the clock being moved.
    EXPECT_EQ(store->writes, (std::vector<StoreWrite>{storeWrite("updateBudget", "cafe", std::nullopt)}));
    // The delete button was pressed twice, once declined and once confirmed, yet only one event
    // may be sent in total.
    ASSERT_EQ(analytics.count("ui_click"), 1);
    EXPECT_EQ(analytics.named("ui_click")[0]["element"], "category_budget_delete");
    EXPECT_EQ(slotShown(*body, "cafe"), "budget_done_button_hidden");
}

TEST_F(CategoryBudgetScreensTest, OnlyCustomCategoriesOpenTheIconPicker) {
    auto body = openBody();
    body->tile("food")->findChild<QToolButton*>("category_budget_icon")->click();
    settleEvents();
    EXPECT_FALSE(body->findChild<EmojiPickerBottomSheet*>());

    body->tile("cafe")->findChild<QToolButton*>("category_budget_icon")->click();
    settleEvents();
    auto* picker = body->findChild<EmojiPickerBottomSheet*>();
    ASSERT_TRUE(picker);
    // The picker opens with the current icon marked; the cell's object name ends in the icon's
    // name.
    EXPECT_TRUE(picker->findChild<QWidget*>("emoji_cell_local_cafe")->property("selected").toBool());
    picker->choose("pets");
    settleEvents();
    // An icon change is stored with "update", apart from the "updateBudget" used for amounts, and
    // the tile must show the new icon without being reopened.
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->writes[0].operation, "update");
    EXPECT_EQ(store->writes[0].icon, "pets");
    EXPECT_EQ(body->tile("cafe")->findChild<QToolButton*>("category_budget_icon")->property("iconName"), "pets");
}

TEST_F(CategoryBudgetScreensTest, ARevertShowsUnlessThatRowIsBeingEdited) {
    auto body = openBody();
    CategoryBudgetTile* cafeTile = body->tile("cafe");
    // The store refuses the write, so the 20,000 typed below has to give way to the stored 10,000.
    // The not_authorized prefix is what leads to the owner and admins message.
    store->fail("updateBudget", "not_authorized: update category budget");
    QLineEdit* cafe = field(*body, "cafe");
    cafe->selectAll();
    type(cafe, "20000");
    cafeTile->finishEditing();
    advance(300);
    EXPECT_EQ(body->tile("cafe"), cafeTile);  // the row was kept, only its text follows
    EXPECT_EQ(cafe->text(), "10,000");
    auto* snack = body->window()->findChild<SnackMessage*>();
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), "Only the owner and admins can do this.");
    // The message is cleared from the state once it has been shown, so it cannot appear a second
    // time. std::get would throw if the failed save had moved the page out of its loaded state.
    EXPECT_EQ(std::get<CategoryBudgetSettingsLoaded>(body->viewModel()->state()).saveErrorMessage, std::nullopt);

    // New data for a row being typed in leaves the typing alone.
    store->clear();
    QLineEdit* food = field(*body, "food");
    type(food, "77");
    // Changes the stored budget behind the page's back; the reload then brings 3,000 for a row
    // whose edit is still open.
    store->categories[0].budgetAmount = 3000;
    body->viewModel()->onIntent(LoadCategoryBudgets{});
    settleEvents();
    EXPECT_EQ(food->text(), "77");
}

TEST_F(CategoryBudgetScreensTest, ClosingWhileTypingStillStoresTheAmount) {
    auto body = openBody();
    QLineEdit* food = field(*body, "food");
    food->selectAll();
    type(food, "8000");
    // The edit was never finished and the clock never moved, so closing the page is all that can
    // send the 8,000. flushDisposals then makes the container carry out its pending disposals now.
    body.reset();
    container.flushDisposals();
    settleEvents();
    EXPECT_EQ(store->writes, (std::vector<StoreWrite>{storeWrite("updateBudget", "food", 8000)}));
}

TEST_F(CategoryBudgetScreensTest, ASharedLedgerThatCannotLoadShowsItsOwnText) {
    // Set before the page opens, because the first load happens inside openBody.
    store->fail("getAll", "not_authorized: list");
    auto body = openBody();
    EXPECT_EQ(body->findChild<QLabel*>("category_budget_error_text")->text(), "Could not load ledger categories.");
    store->clear();
    // The retry now succeeds but finds nothing, which must show the empty view and not the error
    // text.
    store->categories.clear();
    body->findChild<QPushButton*>("category_budget_retry")->click();
    settleEvents();
    EXPECT_TRUE(body->findChild<QWidget*>("category_budget_empty")->isVisible());
    EXPECT_EQ(body->findChild<QLabel*>("category_budget_empty_title")->text(), "No ledger categories yet");
}

}  // namespace
}  // namespace quillet
