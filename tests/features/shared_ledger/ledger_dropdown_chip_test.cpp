/*
 * Checks the ledger chooser at two levels: the chip, which is handed its ledger, groups and
 * callbacks, and the scoped chooser, which builds or removes a chip from the access state and the
 * current scope. Chip tests read the menu through entriesOf and press entries through trigger.
 * Chooser tests change the access with answer and then look at the chip and at
 * ledgerScopeProvider. A reset of the scope comes one event turn after the access change, so the
 * order of answer, check and processEvents matters.
 */
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"

#include "base/error.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/ready_shared_access.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A plain copy of one menu action. The defaulted comparison lets a whole menu be checked against a
// list in one step, order included.
struct MenuEntry {
    QString key;
    QString text;
    QString value;
    bool checked;
    bool operator==(const MenuEntry&) const = default;
};

// The entries of the chip's menu as it opens; a divider is "-".
QList<MenuEntry> entriesOf(LedgerDropdownChip& chip) {
    // Sent by hand, so the menu goes through its opening step without appearing on screen. Reading
    // the actions before this could give an earlier state.
    Q_EMIT chip.menu()->aboutToShow();
    QList<MenuEntry> entries;
    for (const QAction* action : chip.menu()->actions()) {
        if (action->isSeparator()) entries.append({QStringLiteral("-"), {}, {}, false});
        else entries.append({action->objectName(), action->text(), action->data().toString(),
                                                   action->property(LedgerDropdownChip::kCheckedProperty).toBool()});
    }
    return entries;
}

// Works on the menu as it was last opened, so call entriesOf first. A key that is not there
// triggers nothing and reports nothing; the caller sees it only in the missing callback.
void trigger(LedgerDropdownChip& chip, const QString& key) {
    for (QAction* action : chip.menu()->actions())
        if (action->objectName() == key) action->trigger();
}

const QList<SharedLedgerGroup> kTwoGroups{{QStringLiteral("g1"), QStringLiteral("우리집")}, {QStringLiteral("g2"), QStringLiteral("Trip")}};

TEST(LedgerDropdownChipTest, EntriesNamesAndChoices) {
    test::ScopedLanguage english(AppLanguage::English);
    // The callbacks hold these two by reference, so they are declared before the chip and outlive
    // it.
    QList<LedgerRef> chosen;
    int adds = 0;
    LedgerDropdownChip chip(LedgerRef::shared(QStringLiteral("g2")), kTwoGroups, [&](const LedgerRef& ledger) { chosen << ledger; },
                            [&] { ++adds; });
    EXPECT_EQ(chip.objectName(), "ledger_dropdown_chip");
    EXPECT_EQ(chip.label(), "Trip");
    // Group entries carry the group id as their value. The personal and add entries have no group
    // and carry a marker word instead. Only the current ledger, g2, is checked.
    EXPECT_EQ(entriesOf(chip), (QList<MenuEntry>{{"ledger_dropdown_item_personal", "Main ledger", "__personal__", false},
                                                 {"ledger_dropdown_item_g1", "우리집", "g1", false},
                                                 {"ledger_dropdown_item_g2", "Trip", "g2", true},
                                                 {"-", {}, {}, false},
                                                 {"ledger_dropdown_item_add", "Add ledger", "__add__", false}}));
    // Add has its own callback: three presses leave two chosen ledgers and one add.
    for (const char* key : {"ledger_dropdown_item_personal", "ledger_dropdown_item_g1", "ledger_dropdown_item_add"})
        trigger(chip, QString::fromLatin1(key));
    EXPECT_EQ(chosen, (QList<LedgerRef>{LedgerRef::personal(), LedgerRef::shared(QStringLiteral("g1"))}));
    EXPECT_EQ(adds, 1);

    // Labels by current ledger; an unknown group checks nothing.
    const struct {
        LedgerRef current;
        const char* label;
        // The keys of the checked entries joined by commas, so an empty string means none is
        // checked, and two checked at once would fail the comparison.
        const char* checked;
    } cases[] = {{LedgerRef::personal(), "Main ledger", "ledger_dropdown_item_personal"},
                 {LedgerRef::shared(QStringLiteral("g1")), "우리집", "ledger_dropdown_item_g1"},
                 {LedgerRef::shared(QStringLiteral("g-gone")), "Separate", ""},
                 {LedgerRef::shared(QString()), "Separate", ""}};
    for (const auto& c : cases) {
        chip.setLedgers(c.current, kTwoGroups);
        EXPECT_EQ(chip.label(), QString::fromUtf8(c.label));
        QStringList checked;
        for (const MenuEntry& entry : entriesOf(chip))
            if (entry.checked) checked << entry.key;
        EXPECT_EQ(checked.join(','), QString::fromLatin1(c.checked)) << c.label;
    }
    // The inner language replaces English for one round only. labelFor is static, so the fallback
    // name can be asked for without building a chip.
    for (const auto& [language, text] : {std::pair{AppLanguage::Korean, "별도"}, std::pair{AppLanguage::Japanese, "サブ"}}) {
        test::ScopedLanguage scoped(language);
        EXPECT_EQ(LedgerDropdownChip::labelFor(LedgerRef::shared(QStringLiteral("g-gone")), kTwoGroups), QString::fromUtf8(text));
    }
}

TEST(LedgerDropdownChipTest, WithoutAnAddActionThereIsNeitherDividerNorAddEntry) {
    // No fourth argument, so there is no add callback and nothing for a divider to separate.
    LedgerDropdownChip chip(LedgerRef::personal(), kTwoGroups, [](const LedgerRef&) {});
    QStringList keys;
    for (const MenuEntry& entry : entriesOf(chip)) keys << entry.key;
    EXPECT_EQ(keys, (QStringList{"ledger_dropdown_item_personal", "ledger_dropdown_item_g1", "ledger_dropdown_item_g2"}));
}

// A backend name is plain text: its "&" is shown, not taken as a shortcut mark.
TEST(LedgerDropdownChipTest, AnAmpersandInAGroupNameIsShownAsItIs) {
    LedgerDropdownChip chip(LedgerRef::shared(QStringLiteral("g1")), {{QStringLiteral("g1"), QStringLiteral("Tom & Jerry")}},
                            [](const LedgerRef&) {});
    EXPECT_EQ(chip.label(), "Tom & Jerry");
    QStringList texts;
    for (const MenuEntry& entry : entriesOf(chip)) texts << entry.text;
    EXPECT_EQ(texts.last(), "Tom && Jerry");  // how a menu entry spells a literal "&"
}

// The scoped chooser over an access state the test sets.
const StateProvider<int> chipTestAccessStepProvider{0, QStringLiteral("chipTestAccessStepProvider")};

// What the next access load gives. When fails is set, value is not looked at.
struct ChooserScript {
    SharedLedgerAccess value = test::readyAccess({QStringLiteral("g1")});
    bool fails = false;
};

// Being a coroutine, it does not throw at the caller: the error is kept in the task and surfaces
// where the task is awaited. The script is read when the load runs, not when the override is made.
QCoro::Task<SharedLedgerAccess> chooserAccess(ChooserScript* script) {
    if (script->fails) throw Error(QStringLiteral("groups unreachable"));
    SharedLedgerAccess copy = script->value;
    co_return copy;
}

class ScopedLedgerChooserTest : public ::testing::Test {
protected:
    ProviderContainer container{{sharedLedgerAccessProvider.overrideWith([this](Ref& ref) {
        // Watching the step ties the access to it: raising the step makes the provider build again
        // and read the script anew.
        ref.watch(chipTestAccessStepProvider);
        return chooserAccess(&script);
    })}};
    // The script is written before the step is raised, because the raise is what starts the new
    // load. The other way round the load could still see the old answer.
    void answer(SharedLedgerAccess value, bool fails = false) {
        script.value = std::move(value);
        script.fails = fails;
        container.updateState(chipTestAccessStepProvider, [](int step) { return step + 1; });
    }
    ChooserScript script;
    test::ScopedLanguage english{AppLanguage::English};
};

TEST_F(ScopedLedgerChooserTest, ByScopeAndAccess) {
    ScopedLedgerDropdownChip chooser(container);
    ASSERT_TRUE(chooser.chip());
    EXPECT_EQ(chooser.chip()->label(), "Main ledger");
    container.setState(ledgerScopeProvider, LedgerScope::shared);
    EXPECT_EQ(chooser.chip()->label(), "g1");

    // The last group left: the chip goes at once, the scope one turn later.
    answer(SharedLedgerAccessSetupRequired{});
    EXPECT_EQ(chooser.chip(), nullptr);
    // Still shared here: the chip reacts within the access change, but the scope waits for the
    // next turn of the event loop.
    EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::shared);
    QApplication::processEvents();
    EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::personal);

    // Personal scope: nothing for an error or for no account.
    for (const auto& [value, fails] : {std::pair<SharedLedgerAccess, bool>{SharedLedgerAccessError{}, false},
                                       std::pair<SharedLedgerAccess, bool>{SharedLedgerAccessAccountRequired{}, true},
                                       std::pair<SharedLedgerAccess, bool>{SharedLedgerAccessAccountRequired{}, false}}) {
        // In the second pair the value plays no part, since the load throws before it is returned.
        answer(value, fails);
        QApplication::processEvents();
        EXPECT_EQ(chooser.chip(), nullptr);
        EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::personal);
    }

    // A shared scope whose access failed: the error chip only leads back.
    for (const bool thrown : {false, true}) {
        // Access can fail as a returned error state or as a thrown one, and both must look the
        // same. Each round first goes back to working access, so the failure meets a shared scope
        // that was valid.
        answer(test::readyAccess({QStringLiteral("g1")}));
        container.setState(ledgerScopeProvider, LedgerScope::shared);
        answer(SharedLedgerAccessError{}, thrown);
        ASSERT_TRUE(chooser.chip());
        EXPECT_EQ(chooser.chip()->label(), "Separate");
        EXPECT_TRUE(chooser.chip()->current().sharedGroupId.has_value());  // the group icon
        Q_EMIT chooser.chip()->menu()->aboutToShow();
        // The single entry is the way back to the personal ledger: no groups, no add. The size is
        // asserted because first() needs an entry.
        ASSERT_EQ(chooser.chip()->menu()->actions().size(), 1);
        chooser.chip()->menu()->actions().first()->trigger();
        EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::personal);
        QApplication::processEvents();
    }
}

TEST_F(ScopedLedgerChooserTest, AResetThatNoLongerAppliesIsDropped) {
    // Held by pointer so that it can be destroyed between the access change and the event turn.
    auto chooser = std::make_unique<ScopedLedgerDropdownChip>(container);
    container.setState(ledgerScopeProvider, LedgerScope::shared);
    answer(SharedLedgerAccessSetupRequired{});
    chooser.reset();  // the page closed before the turn
    QApplication::processEvents();
    // The pending reset went away with the chooser, so the scope stays as it was although the
    // access no longer allows it.
    EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::shared);
}

}  // namespace
}  // namespace quillet
