/*
 * Decides whether the signed-in user may manage the content of a shared ledger, from two sources:
 * the access state, which names each listed group's owner, and the group's member list, which
 * arrives later. Ownership by the access settles the question at once; otherwise the user's own
 * member row does, and until such a row is known the answer is yes. The fixture fixes the access
 * state, scripts the member list and can hold it back. One test goes through the combinations, the
 * other follows a text field as the answer changes.
 */
#include "features/shared_ledger/domain/shared_ledger_content_permission.h"

#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/state/provider_container.h"
#include "support/dev_backend_fixture.h"
#include "support/held_calls.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Sets the three fields the permission is tested with and leaves the rest at their defaults.
SharedLedgerMember memberRow(const QString& userId, const QString& role, bool current) {
    SharedLedgerMember member;
    member.userId = userId;
    member.role = role;
    member.isCurrentUser = current;
    return member;
}

// Names the success case with its full type, so it can stand beside Failure in the table of cases.
Result<QList<SharedLedgerMember>> permissionMembers(QList<SharedLedgerMember> members) {
    return Success<QList<SharedLedgerMember>>{std::move(members)};
}

// The members of a group as the test scripts them; held while `calls.held`.
QCoro::Task<Result<QList<SharedLedgerMember>>> scriptedMembers(test::HeldCalls* calls,
                                                               std::shared_ptr<Result<QList<SharedLedgerMember>>> answer) {
    // The answer is read after the gate opens, so what counts is its content at release, not at
    // the call. Taking the pointer by value keeps it alive while the coroutine is suspended.
    test::HeldCalls::Awaiter gate = calls->wait(QStringLiteral("members"));
    co_await gate;
    Result<QList<SharedLedgerMember>> copy = *answer;
    co_return copy;
}

class SharedLedgerContentPermissionTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("me@example.com")));
        myId = userIdOf(*client);
    }
    // The access state is a fixed value and the member list is the scripted one whatever group is
    // asked for. The account repository gets a bare pointer to the client, and the member override
    // captures the fixture, so both must outlive the container.
    std::unique_ptr<ProviderContainer> containerWith(SharedLedgerAccessReady access) {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = client.get();
                return std::make_shared<AuthRepository>(auth);
            }),
            sharedLedgerAccessProvider.overrideWithValue(access),
            sharedLedgerMembersProvider.overrideWith(
                [this](Ref&, const QString&) { return scriptedMembers(&calls, members); }),
        });
    }
    // A state with a single group, which is both the whole list and the chosen one. A question
    // about another id finds nothing in it.
    SharedLedgerAccessReady accessOf(const QString& groupId, const QString& ownerId) {
        SharedLedgerGroup group{groupId, QStringLiteral("Home"), ownerId};
        return SharedLedgerAccessReady{{group}, group};
    }

    std::shared_ptr<BackendClient> client;
    QString myId;
    test::HeldCalls calls;
    // Shared with the running coroutines, so a test scripts the list by assigning to *members. It
    // starts as a successful empty list.
    std::shared_ptr<Result<QList<SharedLedgerMember>>> members =
        std::make_shared<Result<QList<SharedLedgerMember>>>(permissionMembers(QList<SharedLedgerMember>{}));
};

TEST_F(SharedLedgerContentPermissionTest, TheAnswerByAccessAndMembers) {
    const QString other = QStringLiteral("someone-else");
    const struct {
        const char* what;
        QString ownerId;  // of g1 in the access state
        QString askedGroup;
        bool membersHeld;
        Result<QList<SharedLedgerMember>> members;
        bool expected;
    } cases[] = {
        {"owner by the access while the members fail", myId, QStringLiteral("g1"), false, Failure(QStringLiteral("offline")), true},
        {"members still loading", other, QStringLiteral("g1"), true, permissionMembers(QList<SharedLedgerMember>{}), true},
        {"members failed", other, QStringLiteral("g1"), false, Failure(QStringLiteral("offline")), true},
        {"no current-user row", other, QStringLiteral("g1"), false,
         permissionMembers(QList<SharedLedgerMember>{memberRow(other, QStringLiteral("owner"), false)}), true},
        {"a plain member", other, QStringLiteral("g1"), false,
         permissionMembers(QList<SharedLedgerMember>{memberRow(other, QStringLiteral("owner"), false), memberRow(myId, QStringLiteral("member"), true)}),
         false},
        {"an admin", other, QStringLiteral("g1"), false,
         permissionMembers(QList<SharedLedgerMember>{memberRow(myId, QStringLiteral("admin"), true)}), true},
        {"a group not listed falls through to its members", myId, QStringLiteral("g9"), false,
         permissionMembers(QList<SharedLedgerMember>{memberRow(myId, QStringLiteral("member"), true)}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the container exists, because listening starts the member call, which looks
        // at both the hold and the answer.
        calls.held = c.membersHeld;
        *members = c.members;
        auto container = containerWith(accessOf(QStringLiteral("g1"), c.ownerId));
        // Keeps the provider listened to while events run, so the read below sees the state that
        // followed the member answer.
        const Subscription watching = container->listen(canManageSharedLedgerContentProvider(c.askedGroup), nullptr, [](bool) {});
        QApplication::processEvents();
        EXPECT_EQ(container->read(canManageSharedLedgerContentProvider(c.askedGroup)), c.expected);
        // The plain function, for callers that do not listen, has to agree with the provider.
        EXPECT_EQ(canManageSharedLedgerContent(*container, c.askedGroup), c.expected);
        // In the held case the member call is still suspended. Releasing it and running events
        // lets it end before the container goes.
        calls.releaseAll();
        QApplication::processEvents();
    }
}

// A reader that listens renders again when the member list arrives.
TEST_F(SharedLedgerContentPermissionTest, AnEditorTurnsReadOnlyWhenTheMemberListArrives) {
    // Held from the start, so the first answer is given without a member list.
    calls.held = true;
    *members = permissionMembers(QList<SharedLedgerMember>{memberRow(myId, QStringLiteral("member"), true)});
    auto container = containerWith(accessOf(QStringLiteral("g1"), QStringLiteral("someone-else")));
    QLineEdit budget;
    const auto render = [&](bool canManage) { budget.setReadOnly(!canManage); };
    // The access names someone else as owner, so the answer can come from the member list alone.
    // The field is passed along with the callback that writes to it.
    container->listen(canManageSharedLedgerContentProvider(QStringLiteral("g1")), &budget, render, true);
    EXPECT_FALSE(budget.isReadOnly());  // nothing refused on a guess
    calls.releaseAll();
    // The released list holds my row as a plain member, so the answer turns to false and the field
    // becomes read-only without a further read.
    EXPECT_TRUE(test::processEventsUntil([&] { return budget.isReadOnly(); }));
}

}  // namespace
}  // namespace quillet
