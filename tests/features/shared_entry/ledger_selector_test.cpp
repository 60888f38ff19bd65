/*
 * Checks what picking a ledger does to the entry form: which category survives, which step opens
 * next and what happens when picks overlap. A pick goes through onPicked, which changes the
 * screen's ledger and then looks in the new ledger for a category with the same name, or for the
 * one chosen there earlier. The category lists come from the fixture's in-memory groups, whose
 * loading can be delayed to test a pick made before they arrive.
 */
#include "shared_entry_test_env.h"

namespace quillet::test {
namespace {

using namespace expense_entry;
using Steps = EntryStepController;

class LedgerSelectorTest : public SharedEntryTest {
protected:
    // The second settle lets the pick run as far as it can without moving the clock, so a delayed
    // category load is still open when this returns.
    void pick(const LedgerRef& target) {
        screen->startEditing(Steps::kLedger);
        settle();
        fireAndForget(screen->ledgerSelector().onPicked(target), QStringLiteral("test"));
        settle();
    }
    // A new personal entry: the ledger row lists the known groups.
    ExpenseEntryScreen& openPersonal() {
        ExpenseEntryScreenInputs inputs;
        // Group g1 is the selected shared ledger, but no initial ledger is passed, so the entry
        // itself starts in the main ledger.
        inputs.sharedAccess = ready({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1"));
        inputs.accountUserId = QStringLiteral("user-1");
        return open(inputs);
    }
};

TEST_F(LedgerSelectorTest, ThePanelListsTheMainLedgerAndEveryGroupWithTheCurrentOneChecked) {
    openPersonal();
    screen->ledgerSelector().onFieldTapped();
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kLedger);
    auto* panel = child<QWidget>("expense_entry_ledger_panel");
    ASSERT_NE(panel, nullptr);
    QStringList rows;
    for (QPushButton* row : panel->findChildren<QPushButton*>()) rows << row->objectName();
    // The order matters as well as the set: the main ledger comes first, then the groups in the
    // order of the access list.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("ledger_dropdown_item_personal"), QStringLiteral("ledger_dropdown_item_g1"),
                                 QStringLiteral("ledger_dropdown_item_g2")}));
    auto* trip = panel->findChild<QPushButton*>(QStringLiteral("ledger_dropdown_item_g2"));
    QStringList labels;
    for (QLabel* label : trip->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Trip")));

    // The ledger already chosen: nothing changes and the panel closes.
    sendIntent(SelectCategory{QStringLiteral("cafe")});
    pick(LedgerRef::personal());
    EXPECT_EQ(screen->ledger(), LedgerRef::personal());
    EXPECT_EQ(form().categoryId, QStringLiteral("cafe"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
}

TEST_F(LedgerSelectorTest, ANewEntryCarriesItsCategoryOverByNameAndBackByMemory) {
    methods = {method("pm-1", "Card")};
    openPersonal();
    sendIntent(SelectCategory{QStringLiteral("food")});
    sendIntent(SelectPaymentMethod{QStringLiteral("pm-1")});
    sendIntent(ToggleRegisterAsFixedExpense{true});
    // The category crosses by name, from food to s-food, while the payment method and the fixed
    // expense choice are dropped because they are not carried into a shared ledger.
    pick(LedgerRef::shared(QStringLiteral("g1")));
    EXPECT_EQ(screen->ledger(), LedgerRef::shared(QStringLiteral("g1")));
    EXPECT_EQ(form().categoryId, QStringLiteral("s-food")) << "식비 in both";
    EXPECT_EQ(form().paymentMethodId, QString());
    EXPECT_FALSE(form().registerAsFixedExpense);
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory) << "the ledger changed on a new entry";
    EXPECT_EQ(child<QLabel>("expense_entry_ledger_name")->text(), QStringLiteral("Home"));

    // s-trip has a different name from food, so a match by name could not lead back to food.
    // Getting it anyway proves that the earlier choice was remembered.
    sendIntent(SelectCategory{QStringLiteral("s-trip")});
    pick(LedgerRef::personal());
    EXPECT_EQ(form().categoryId, QStringLiteral("food")) << "the category chosen there before";
}

TEST_F(LedgerSelectorTest, WithoutACategoryOfThatNameTheCategoryIsClearedAndItsStepOpens) {
    openPersonal();
    sendIntent(SelectCategory{QStringLiteral("cafe")});
    // The only category of g2 is 식비, so cafe finds no partner there and the user is sent to choose
    // one.
    pick(LedgerRef::shared(QStringLiteral("g2")));
    EXPECT_EQ(form().categoryId, QString());
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
}

TEST_F(LedgerSelectorTest, ASharedCategoryNotYetLoadedCannotBeCarriedOver) {
    // The clock is not advanced in this test, so the list of g1 stays unloaded. The name behind
    // s-food is then unknown and nothing can be matched.
    categoriesDelayMs = 5000;
    openNew(QStringLiteral("g1"));
    sendIntent(SelectCategory{QStringLiteral("s-food")});
    pick(LedgerRef::personal());
    EXPECT_EQ(form().categoryId, QString());
    EXPECT_EQ(screen->steps().activeStep(), Steps::kCategory);
}

TEST_F(LedgerSelectorTest, AQueueEditPickOfTheMainLedgerSelectsTheSameNamedCategoryAndClosesThePanel) {
    ExpenseEntryScreenInputs inputs;
    inputs.queueEditMode = true;
    inputs.initialLedger = LedgerRef::shared(QStringLiteral("g1"));
    inputs.sharedAccess = ready({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1"));
    inputs.accountUserId = QStringLiteral("user-1");
    open(inputs);
    sendIntent(SelectCategory{QStringLiteral("s-food")});
    // The match by name works as for a new entry, but a queue edit ends with the panel closed
    // instead of going on to the category step.
    pick(LedgerRef::personal());
    EXPECT_EQ(form().categoryId, QStringLiteral("food"));
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
}

TEST_F(LedgerSelectorTest, APickThatANewerPickOvertookLeavesTheFormAlone) {
    categoriesDelayMs = 500;
    openPersonal();
    sendIntent(SelectCategory{QStringLiteral("food")});
    screen->startEditing(Steps::kLedger);
    // The first pick is left waiting for the 500 ms category load, and the second arrives before
    // it ends.
    fireAndForget(screen->ledgerSelector().onPicked(LedgerRef::shared(QStringLiteral("g2"))), QStringLiteral("test"));
    settle();
    fireAndForget(screen->ledgerSelector().onPicked(LedgerRef::shared(QStringLiteral("g1"))), QStringLiteral("test"));
    // 600 ms takes the clock past the delay. If the first pick still applied its result, the form
    // would hold t-food, a category of g2, while the ledger is g1.
    clock.advance(600);
    settle();
    EXPECT_EQ(screen->ledger(), LedgerRef::shared(QStringLiteral("g1")));
    EXPECT_EQ(form().categoryId, QString()) << "the late match for Trip is dropped";
}

}  // namespace
}  // namespace quillet::test
