/*
 * Checks how the entry screen moves between text input, the input panels and no aid at all, and
 * when the save button of the list may show. The outcome depends on the reported keyboard height
 * and on timers, both under the test's control, so the waits are checked to the millisecond
 * without real time passing.
 */
#include "features/expense/presentation/entry_keyboard_inset.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Steps = EntryStepController;

struct FakeKeyboard : EntryKeyboardInset {
    double inset = 0;
    double bottomInset() const override { return inset; }
};

class EntryStepControllerTest : public ::testing::Test {
protected:
    FakeClock clock;
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    int focusRemovals = 0;
    // Counts the requests to drop focus instead of touching a widget. The keyboard and the counter
    // are declared above because members are initialized in order and this one uses both.
    Steps steps{keyboard, [this] { ++focusRemovals; }};

    // Begins from no step, so that entering text input does not count as coming from a panel,
    // which would start a waiting time of its own.
    void typeInStoreWithKeyboard() {
        keyboard->inset = 300;
        steps.setStep(Steps::kNone);
        steps.enterTextInput();
    }
};

TEST_F(EntryStepControllerTest, APanelWaitsForTheKeyboardToGoAndTheLastRequestWins) {
    typeInStoreWithKeyboard();
    // With the keyboard up the panel is only noted as pending. Focus is removed at once to send
    // the keyboard away, while the active step stays on text input.
    steps.startEditing(Steps::kCategory);
    EXPECT_EQ(steps.activeStep(), Steps::kTextInput);
    EXPECT_TRUE(steps.isKeyboardSwitching());
    EXPECT_EQ(focusRemovals, 1);
    EXPECT_FALSE(steps.showsListSaveButton());

    // The category is requested at 0 ms and the amount at 200 ms. At 320 ms the first timer finds
    // its panel replaced, and at 200 + 320 = 520 ms the second one opens the amount.
    clock.advance(200);
    steps.startEditing(Steps::kAmount);  // within the 320 ms
    clock.advance(120);                  // the category's timer fires, but it is no longer wanted
    EXPECT_EQ(steps.activeStep(), Steps::kTextInput);
    clock.advance(200);
    EXPECT_EQ(steps.activeStep(), Steps::kAmount);
    EXPECT_FALSE(steps.isKeyboardSwitching());
    EXPECT_EQ(steps.pendingPanelStep(), Steps::kNoPendingStep);
}

// The inset is 0 here, so there is no keyboard to wait for and the clock is never advanced.
TEST_F(EntryStepControllerTest, WithTheKeyboardHiddenThePanelOpensAtOnce) {
    steps.setStep(Steps::kNone);
    steps.enterTextInput();
    steps.startEditing(Steps::kPaymentMethod);
    EXPECT_EQ(steps.activeStep(), Steps::kPaymentMethod);
    EXPECT_FALSE(steps.isKeyboardSwitching());
}

TEST_F(EntryStepControllerTest, FocusFromAPanelHidesTheSaveButtonForThreeHundredFiftyMilliseconds) {
    steps.setStep(Steps::kAmount);
    steps.enterTextInput();
    EXPECT_EQ(steps.activeStep(), Steps::kTextInput);
    EXPECT_FALSE(steps.showsListSaveButton());
    clock.advance(349);
    EXPECT_FALSE(steps.showsListSaveButton());
    clock.advance(1);
    EXPECT_TRUE(steps.showsListSaveButton());  // the keyboard is hidden

    // The inset is read at each query, so the answer changes without an event or a call to the
    // controller.
    keyboard->inset = 300;  // and as long as the keyboard is shown
    EXPECT_FALSE(steps.showsListSaveButton());
}

TEST_F(EntryStepControllerTest, TheSaveButtonShowsWithNoInputAidAndPickersCloseEverything) {
    struct Case {
        int step;
        bool want;
    };
    for (const Case& c : {Case{Steps::kNone, true}, Case{Steps::kCategory, false}, Case{Steps::kAmount, false},
                          Case{Steps::kTextInput, true}, Case{Steps::kUnitPrice, false}, Case{Steps::kPaymentMethod, false}}) {
        // Setting the step directly starts no waiting time, which is why text input shows the
        // button here at once, unlike after enterTextInput() from a panel.
        steps.setStep(c.step);
        EXPECT_EQ(steps.showsListSaveButton(), c.want) << c.step;
    }
    typeInStoreWithKeyboard();
    steps.startEditing(Steps::kCategory);
    steps.closeForPicker();
    EXPECT_EQ(steps.activeStep(), Steps::kNone);
    EXPECT_FALSE(steps.isKeyboardSwitching());
    // 400 ms is past the 320 ms after which the category panel would have opened.
    clock.advance(400);
    EXPECT_EQ(steps.activeStep(), Steps::kNone);  // the pending panel was dropped
}

}  // namespace
}  // namespace quillet
