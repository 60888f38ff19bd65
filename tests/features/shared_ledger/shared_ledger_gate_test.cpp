/*
 * Scripts the answers behind the shared ledger gate and checks which view it shows for each of
 * them. The fixture overrides the access provider with scriptedAccess(), which reads
 * ScriptedAccess when an evaluation resumes; a test sets `next` or `fails`, invalidates the
 * provider or changes the account, and calls settle() to let the answer through. What the views'
 * buttons do ends up as strings in the navigator's `pushed` list. The pinned gate is driven by the
 * same script, while the rule for showing content and the onboarding view are also checked
 * directly, without a gate.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_selector.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_gate.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/held_calls.h"
#include "support/ready_shared_access.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Stands for the signed-in account the access state watches.
const StateProvider<QString> gateTestAccountProvider{QStringLiteral("me"), QStringLiteral("gateTestAccountProvider")};

// The access state as the test scripts it: each evaluation waits while
// `calls.held`, then answers `next` or throws.
struct ScriptedAccess {
    // Counts the evaluations under the name "access", which is how a test sees that Retry started
    // a new one.
    test::HeldCalls calls;
    SharedLedgerAccess next = SharedLedgerAccessSetupRequired{};
    // Wins over `next`: while it is true the evaluation throws and `next` is not read.
    bool fails = false;
};

// The coroutine keeps the pointer across its wait, so the script must outlive every evaluation.
// `fails` and `next` are read only after the wait, which lets a test change the answer while an
// evaluation is pending. `next` is copied, not moved out, so later evaluations give the same
// answer until the test changes it.
QCoro::Task<SharedLedgerAccess> scriptedAccess(ScriptedAccess* script) {
    test::HeldCalls::Awaiter gate = script->calls.wait(QStringLiteral("access"));
    co_await gate;
    if (script->fails) throw Error(QStringLiteral("groups unreachable"));
    SharedLedgerAccess copy = script->next;
    co_return copy;
}

// A navigator with or without a page below the current one.
class StackNavigator : public test::RecordingNavigator {
public:
    // Set by a test before it presses a button; canPop() reports it unchanged.
    bool pageBelow = false;
    bool canPop() const override { return pageBelow; }
    void pop(const QVariant&) override { pushed << QStringLiteral("<pop>"); }
    void go(const QString& location, const QVariant&) override { pushed << QStringLiteral("go ") + location; }
};

// Each test gets its own preferences file, container and script. The gates take the container by
// reference, so a test keeps them as locals, which are gone before the fixture's members are
// destroyed.
class SharedLedgerGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_shared<Preferences>(folder.path() + QStringLiteral("/prefs.json"));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            sharedLedgerAccessProvider.overrideWith([this](Ref& ref) {
                // Watching the account gives the tests two ways to evaluate again: invalidate(),
                // after which the gate keeps its content, and a new account, after which it goes
                // back to progress.
                ref.watch(gateTestAccountProvider);
                return scriptedAccess(&script);
            }),
        });
    }
    // A gate whose content is a label naming the group it was built for.
    std::unique_ptr<SharedLedgerGate> gate(bool showGroupSelector = false) {
        auto built = std::make_unique<SharedLedgerGate>(
            *container, QStringLiteral("Ledger stats"),
            [this](const SharedLedgerAccessReady& ready, QWidget* parent) -> QWidget* {
                // Tells a rebuilt content widget from one that was kept.
                ++builds;
                auto* label = new QLabel(ready.selectedGroup.id, parent);
                label->setObjectName(QStringLiteral("content"));
                return label;
            },
            showGroupSelector, nullptr);
        built->setNavigator(&navigator);
        return built;
    }
    // Releases the waiting evaluations, then runs several rounds of events, because work handled
    // in one round can post more for the next. It does not wait for time to pass, so it suits only
    // changes that need no timer.
    void settle() {
        script.calls.releaseAll();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // A missing page or title gives an empty string, so a wrong view shows up as a failed
    // comparison instead of a crash.
    static QString headingOf(QWidget* page) {
        auto* title = page ? page->findChild<QLabel*>(QStringLiteral("shared_ledger_onboarding_title")) : nullptr;
        return title ? title->text() : QString();
    }
    // Has no null check: the page must hold an action button, so assert the view first.
    static void press(QWidget* page) {
        page->findChild<QPushButton*>(QStringLiteral("shared_ledger_onboarding_action"))->click();
    }

    test::ScopedLanguage english{AppLanguage::English};
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    ScriptedAccess script;
    StackNavigator navigator;
    int builds = 0;
    // Declared last so that it is destroyed first, while the script and the preferences its
    // overrides refer to still exist.
    std::unique_ptr<ProviderContainer> container;
};

// One gate is led through all the views in turn, so each step starts from the view the step before
// left behind.
TEST_F(SharedLedgerGateTest, EachValueOfTheAccessHasItsView) {
    using View = SharedLedgerGate::View;
    // Keeps the first evaluation pending; otherwise the progress view might be gone before it is
    // checked.
    script.calls.held = true;
    script.next = test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")});
    auto shown = gate();
    EXPECT_EQ(shown->view(), View::progress);  // the first load
    settle();
    ASSERT_EQ(shown->view(), View::ready);
    // Kept as a pointer so that the checks below can require the very same widget, not just an
    // equal text.
    QWidget* content = shown->content();
    EXPECT_EQ(static_cast<QLabel*>(content)->text(), "g1");

    // Retry keeps the old content until the new value, and keeps it when the groups are the same.
    container->invalidate(sharedLedgerAccessProvider);
    EXPECT_EQ(shown->view(), View::ready);
    EXPECT_EQ(shown->content(), content);
    settle();
    EXPECT_EQ(shown->content(), content);
    EXPECT_EQ(builds, 1);

    // Another account: progress until its own answer.
    script.next = SharedLedgerAccessAccountRequired{};
    // The provider watches this account, so this counts as a reload: the former account's content
    // leaves the screen at once, before the new answer exists.
    container->setState(gateTestAccountProvider, QStringLiteral("other"));
    EXPECT_EQ(shown->view(), View::progress);
    settle();
    ASSERT_EQ(shown->view(), View::accountRequired);
    EXPECT_EQ(headingOf(shown->currentWidget()), "Connect an account first");
    press(shown->currentWidget());

    script.next = SharedLedgerAccessSetupRequired{};
    container->invalidate(sharedLedgerAccessProvider);
    settle();
    ASSERT_EQ(shown->view(), View::setupRequired);
    EXPECT_EQ(headingOf(shown->currentWidget()), "Create a separate ledger");
    press(shown->currentWidget());
    // The list was not cleared between the two presses, so it holds both in order: the account
    // page from the first view, then the shared ledger page from the second.
    EXPECT_EQ(navigator.pushed, (QStringList{"/settings/account", "/settings/shared-ledger"}));

    // A failed load, as a value and as the provider's error: headed by the
    // screen's title; Retry evaluates again and the view stays meanwhile.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "thrown" : "error value");
        // In the first round the script returns the error as a value. In the second it throws
        // before it reads `next`, so the same assignment below has no effect there.
        script.fails = throws;
        script.next = SharedLedgerAccessError{};
        container->invalidate(sharedLedgerAccessProvider);
        settle();
        ASSERT_EQ(shown->view(), View::loadFailed);
        EXPECT_EQ(headingOf(shown->currentWidget()), "Ledger stats");
        // Read just before the press, so that exactly one more evaluation can be put down to
        // Retry. The count is checked before settle(), so the evaluation has to start during the
        // click itself.
        const int before = script.calls.calls.value(QStringLiteral("access"));
        QWidget* failedView = shown->currentWidget();
        press(failedView);
        EXPECT_EQ(script.calls.calls.value(QStringLiteral("access")), before + 1);
        EXPECT_EQ(shown->currentWidget(), failedView);
        settle();
    }
    // The last round left this true; without the reset the ready value below would never be
    // returned.
    script.fails = false;
    script.next = test::readyAccess({QStringLiteral("g2")});
    container->invalidate(sharedLedgerAccessProvider);
    settle();
    EXPECT_EQ(shown->view(), View::ready);
    EXPECT_EQ(static_cast<QLabel*>(shown->content())->text(), "g2");
}

// Checks the rule as a plain function of the provider's state, including combinations that are
// awkward to reach through a live gate.
TEST_F(SharedLedgerGateTest, ShowsReadyOnlyForAReadyValueThatIsNotBeingReplaced) {
    const SharedLedgerAccess ready = test::readyAccess({QStringLiteral("g1")});
    // Builds a state that still carries its old value while a new one loads. `watchedChange` is
    // the only difference between the two cases below, and it alone decides whether the old value
    // may still be shown.
    auto loadingAgain = [](SharedLedgerAccess value, bool watchedChange) {
        AsyncValue<SharedLedgerAccess> async = AsyncValue<SharedLedgerAccess>::data(std::move(value));
        async.isLoading = true;
        async.isReloading = watchedChange;
        return async;
    };
    // Holds a ready value and an error at once. The error has to win, so looking only at the value
    // would give the wrong answer here.
    AsyncValue<SharedLedgerAccess> failedAfterReady = AsyncValue<SharedLedgerAccess>::data(ready);
    failedAfterReady.error = std::make_exception_ptr(Error(QStringLiteral("x")));
    const struct {
        const char* what;
        AsyncValue<SharedLedgerAccess> access;
        bool shows;
    } cases[] = {
        {"first load", AsyncValue<SharedLedgerAccess>::loading(), false},
        {"account required", AsyncValue<SharedLedgerAccess>::data(SharedLedgerAccessAccountRequired{}), false},
        {"setup required", AsyncValue<SharedLedgerAccess>::data(SharedLedgerAccessSetupRequired{}), false},
        {"error value", AsyncValue<SharedLedgerAccess>::data(SharedLedgerAccessError{}), false},
        {"provider error", AsyncValue<SharedLedgerAccess>::failed(std::make_exception_ptr(Error(QStringLiteral("x")))), false},
        {"provider error after ready", failedAfterReady, false},
        {"ready", AsyncValue<SharedLedgerAccess>::data(ready), true},
        {"ready, invalidated", loadingAgain(ready, false), true},
        {"ready, a watched change", loadingAgain(ready, true), false},
    };
    for (const auto& c : cases) EXPECT_EQ(sharedLedgerGateShowsReady(c.access), c.shows) << c.what;
}

TEST_F(SharedLedgerGateTest, APinnedGateWorksOnItsOwnGroupAndLeavesTheStoredChoice) {
    // Stored under "me", the value the test account provider starts with, so that the check
    // further down can show that pinning to g2 left g1 in place.
    SharedLedgerSelectionStore(preferences).selectGroup(QStringLiteral("g1"), QStringLiteral("me"));
    script.next = test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1"));
    // Builds a gate and settles it, so the builder has already run when it returns. The builder
    // writes through `received`, so that list must outlive the gate; the callers declare it first
    // for this reason.
    const auto pinnedTo = [&](std::optional<QString> groupId, QStringList* received) {
        auto pinned = std::make_unique<SharedLedgerPinnedGate>(
            *container, QStringLiteral("Main budget"), groupId,
            [received](const SharedLedgerAccessReady& ready, QWidget* parent) -> QWidget* {
                *received << ready.selectedGroup.id;
                return new QLabel(ready.selectedGroup.id, parent);
            });
        pinned->setNavigator(&navigator);
        settle();
        return pinned;
    };
    // A missing id and one made only of spaces both mean "not pinned": the gate then follows the
    // selected group, g1.
    for (const std::optional<QString>& blank : {std::optional<QString>(), std::optional<QString>(QStringLiteral("   "))}) {
        QStringList received;
        auto pinned = pinnedTo(blank, &received);
        EXPECT_FALSE(pinned->isPinned());
        // A list of exactly one id also shows that the content was built once.
        EXPECT_EQ(received, QStringList{"g1"});
        ASSERT_TRUE(pinned->gate()->groupSelector());  // the selector lets the user switch
        EXPECT_TRUE(pinned->gate()->groupSelector()->findChild<QWidget*>(QStringLiteral("shared_ledger_group_chip_g2")));
    }
    QStringList received;
    // The id is trimmed before it is matched: " g2 " finds g2, although the selected group is g1.
    auto pinned = pinnedTo(QStringLiteral(" g2 "), &received);
    EXPECT_EQ(received, QStringList{"g2"});
    EXPECT_FALSE(pinned->gate()->groupSelector());
    EXPECT_EQ(SharedLedgerSelectionStore(preferences).loadSelectedGroupId(QStringLiteral("me")), QStringLiteral("g1"));

    // A group the user no longer has: Back pops, or with nothing below goes to the management.
    for (const bool pageBelow : {true, false}) {
        // Both rounds share one navigator, so the first round's entry has to go before the second
        // is compared.
        navigator.pushed.clear();
        navigator.pageBelow = pageBelow;
        QStringList none;
        // "g-left" is not among g1 and g2, so the content builder must not run at all and the list
        // stays empty.
        auto gone = pinnedTo(QStringLiteral("g-left"), &none);
        EXPECT_TRUE(none.isEmpty());
        auto* view = gone->findChild<SharedLedgerOnboardingView*>(QStringLiteral("shared_ledger_gate_not_available"));
        ASSERT_TRUE(view);
        EXPECT_EQ(headingOf(view), "This ledger isn't available");
        press(view);
        EXPECT_EQ(navigator.pushed, QStringList{pageBelow ? QStringLiteral("<pop>") : QStringLiteral("go /settings/shared-ledger")});
    }
}

TEST_F(SharedLedgerGateTest, TheOnboardingViewShowsTheSecondButtonOnlyWithBothFields) {
    int secondary = 0;
    const struct {
        std::optional<QString> label;
        // An empty function counts as a missing action, so a label alone gives no button.
        std::function<void()> action;
        bool shown;
    } cases[] = {{std::nullopt, {}, false},
                 {QStringLiteral("Later"), {}, false},
                 {std::nullopt, [&] { ++secondary; }, false},
                 {QStringLiteral("Later"), [&] { ++secondary; }, true}};
    for (const auto& c : cases) {
        SharedLedgerOnboardingView view({QStringLiteral("group_add"), QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("Go"), [] {},
                                         c.label, c.action});
        EXPECT_EQ(view.secondaryButton() != nullptr, c.shown);
        // Clicking proves that the button is wired to its action. Only the last case has one,
        // which is why the total after the loop is 1.
        if (view.secondaryButton()) view.secondaryButton()->click();
        view.resize(900, 600);
        // Reads the column's width limit, not its laid-out width, in a view made wider than that
        // limit.
        EXPECT_LE(view.findChild<QWidget*>(QStringLiteral("shared_ledger_onboarding_column"))->maximumWidth(), 480);
    }
    EXPECT_EQ(secondary, 1);
}

}  // namespace
}  // namespace quillet
