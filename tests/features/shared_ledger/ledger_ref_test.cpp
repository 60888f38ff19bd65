/*
 * Pins the value semantics of LedgerRef and the rule that turns a chosen scope plus an
 * asynchronous access state into the scope in force. Both tests run a table of cases in a loop
 * under a trace label and need no backend. The first holds equality, ordering, hashing and text
 * against one another; the second feeds hand-built AsyncValue states to effectiveLedgerScope.
 */
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "support/ready_shared_access.h"

#include <QHash>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet {
namespace {

TEST(LedgerRefTest, EqualityHashesAndTextForms) {
    struct Case {
        LedgerRef a;
        LedgerRef b;
        bool equal;
    };
    const Case cases[] = {
        {LedgerRef::personal(), LedgerRef(), true},
        {LedgerRef::shared("g1"), LedgerRef::shared("g1"), true},
        {LedgerRef::shared("g1"), LedgerRef::shared("g2"), false},
        {LedgerRef::shared("g1"), LedgerRef::personal(), false},
        {LedgerRef::shared(""), LedgerRef::personal(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + " vs " + c.b.toString().toStdString());
        EXPECT_EQ(c.a == c.b, c.equal);
        // Different refs must be ordered one way or the other and equal refs neither way;
        // otherwise an ordered container would merge two ledgers or store one twice.
        EXPECT_EQ(c.a < c.b || c.b < c.a, !c.equal);
        // Unequal refs may share a hash, so the hash is compared for equal pairs alone.
        if (c.equal) EXPECT_EQ(qHash(c.a), qHash(c.b));
    }

    QHash<LedgerRef, int> byLedger;
    byLedger.insert(LedgerRef::personal(), 1);
    byLedger.insert(LedgerRef::shared("g1"), 2);
    byLedger.insert(LedgerRef::shared(""), 3);
    // A default-constructed ref has to find the entry stored under personal(), while the empty
    // group id keeps its own entry, 3.
    EXPECT_EQ(byLedger.value(LedgerRef()), 1);
    EXPECT_EQ(byLedger.value(LedgerRef::shared("g1")), 2);
    EXPECT_EQ(byLedger.value(LedgerRef::shared("")), 3);

    struct TextCase {
        LedgerRef ledger;
        const char* text;
        LedgerScope scope;
    };
    const TextCase texts[] = {
        {LedgerRef::personal(), "personal", LedgerScope::personal},
        {LedgerRef::shared("g1"), "shared(g1)", LedgerScope::shared},
        {LedgerRef::shared(""), "shared()", LedgerScope::shared},  // a present empty id is shared
    };
    for (const TextCase& c : texts) {
        EXPECT_EQ(c.ledger.toString(), QString::fromLatin1(c.text));
        EXPECT_EQ(c.ledger.scope(), c.scope) << c.text;
    }
    EXPECT_EQ(toString(LedgerScope::personal), "LedgerScope.personal");
    EXPECT_EQ(toString(LedgerScope::shared), "LedgerScope.shared");
}

TEST(LedgerRefTest, EffectiveScopeFollowsTheChoiceAndTheAccessState) {
    using Access = AsyncValue<SharedLedgerAccess>;
    const SharedLedgerAccessReady ready = test::readyAccess({"g1"});
    const auto failure = std::make_exception_ptr(std::runtime_error("groups unavailable"));
    // A reload or a failure can leave the previous value in place, so these states carry a value
    // together with a loading flag or an error.
    Access reloadingReady = Access::data(ready);
    reloadingReady.isLoading = true;
    Access failedAfterReady = Access::data(ready);
    failedAfterReady.error = failure;
    Access reloadingSetup = Access::data(SharedLedgerAccessSetupRequired{});
    reloadingSetup.isLoading = true;
    // Switching the flag off by hand leaves a state with no value, no error and no load under way.
    Access settledWithoutValue = Access::loading();
    settledWithoutValue.isLoading = false;

    struct Case {
        const char* name;
        Access access;
        // Expected result when the choice is shared; a personal choice must stay personal in every
        // row.
        LedgerScope whenShared;
    };
    // The held value decides before the flags do: "reload keeps no group" is loading, yet gives
    // personal because its value is SetupRequired, whereas a first load without a value stays
    // shared.
    const Case cases[] = {
        {"first load", Access::loading(), LedgerScope::shared},
        {"ready", Access::data(ready), LedgerScope::shared},
        {"group list failed", Access::data(SharedLedgerAccessError{}), LedgerScope::shared},
        {"no account", Access::data(SharedLedgerAccessAccountRequired{}), LedgerScope::personal},
        {"no group", Access::data(SharedLedgerAccessSetupRequired{}), LedgerScope::personal},
        {"error without a value", Access::failed(failure), LedgerScope::shared},
        {"reload keeps ready", reloadingReady, LedgerScope::shared},
        {"failed reload keeps ready", failedAfterReady, LedgerScope::shared},
        {"reload keeps no group", reloadingSetup, LedgerScope::personal},
        {"settled without a value", settledWithoutValue, LedgerScope::personal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effectiveLedgerScope(LedgerScope::personal, c.access), LedgerScope::personal);
        EXPECT_EQ(effectiveLedgerScope(LedgerScope::shared, c.access), c.whenShared);
    }
}

}  // namespace
}  // namespace quillet
