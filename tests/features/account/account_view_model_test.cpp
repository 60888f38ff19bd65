/*
 * Drives the account page's view model from sign-in to sign-out against the in-process backend and
 * checks what happens around it as well: the post-login trigger, device rows, local data, cloud
 * sync and the push session. The fixture gives each test an account that already has a phone, plus
 * a started session on a PC where nobody has signed in yet. Syncs are counted and not run, so the
 * counts show what was requested.
 */
#include "account_test_env.h"

#include "features/sync/data/sync_push_service.h"
#include "platform/backend/auth_client.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;
using devbackend::FaultKind;
using devbackend::FaultRule;

const QString kNotLinked = QStringLiteral("AccountUiState.notLinked()");

class AccountViewModelTest : public test::AccountTestBase {
protected:
    void SetUp() override {
        AccountTestBase::SetUp();
        // Taking the browser's own address puts the phone and the later desktop sign-in into the
        // same account, which is why the phone's user id can serve as the expected id. It has to
        // follow the base SetUp, which creates the browser.
        phone = newPhone(browser->email);
        startSession();
    }
    QString accountState() { return accountUiStateText(accountViewModel().state()); }
    std::unique_ptr<test::PhoneSimulator> phone;
};

TEST_F(AccountViewModelTest, ASignInOnThePageStartsThePostLoginSyncExactlyOnce) {
    AccountViewModel& page = accountViewModel();
    EXPECT_EQ(accountState(), kNotLinked);
    // The backend answers the sign-in with its event before the window
    // returns; both paths lead to one trigger.
    awaitTask(page.signInWithGoogle());
    settle([&] { return orchestrator->triggeredFor.size() >= 1; }, "the post-login sync");
    // The wait above ends at the first trigger. Moving the clock and processing events once more
    // gives a second, delayed trigger the chance to appear before the list is compared.
    clock->advance(1000);
    QCoreApplication::processEvents();
    const QString userId = userIdOf(phone->client());
    EXPECT_EQ(orchestrator->triggeredFor, QStringList{userId});
    ASSERT_TRUE(std::holds_alternative<AccountLinked>(page.state()));
    EXPECT_EQ(std::get<AccountLinked>(page.state()).account.id, userId);
    settle([&] { return !backend().rows(QStringLiteral("user_devices")).empty(); }, "the device row");

    // A token refresh (a sign-in event that no sign-in here started) triggers nothing.
    awaitTask(desktop->auth().refreshSession());
    QCoreApplication::processEvents();
    EXPECT_EQ(orchestrator->triggeredFor.size(), 1);
}

TEST_F(AccountViewModelTest, OpeningThePageSignedInShowsTheAccountWithoutSyncing) {
    // Signs in through the repository before the page's model is read here, so the page meets an
    // account that is already there. The device must still be registered, but no sync may be
    // triggered.
    awaitTask(repository->signInWithGoogle());
    AccountViewModel& page = accountViewModel();
    EXPECT_TRUE(std::holds_alternative<AccountLinked>(page.state()));
    settle([&] {
        // The phone's row is in this table from SetUp, so the platform has to be compared; a
        // non-empty table would prove nothing.
        for (const Json& row : backend().rows(QStringLiteral("user_devices")))
            if (jsonString(row["platform"]) == QLatin1String("desktop")) return true;
        return false;
    }, "the replayed state registering the device");
    EXPECT_TRUE(orchestrator->triggeredFor.isEmpty());
}

TEST_F(AccountViewModelTest, ACancelledSignInReturnsToNotLinked) {
    browser->cancelNext = true;
    awaitTask(accountViewModel().signInWithGoogle());
    EXPECT_EQ(accountState(), kNotLinked);
    EXPECT_TRUE(orchestrator->triggeredFor.isEmpty());
}

TEST_F(AccountViewModelTest, SigningOutPurgesTurnsCloudSyncOffAndSignsOut) {
    awaitTask(accountViewModel().signInWithGoogle());
    seedLocalData();
    // Switched on by hand because SetUp leaves it inactive; otherwise the check after the sign-out
    // would pass without anything having ended the push session.
    SyncPushService::instance().setSessionActive(true, repository->currentUser()->id);
    EXPECT_TRUE(awaitTask(accountViewModel().signOut()));
    EXPECT_EQ(accountState(), kNotLinked);
    EXPECT_EQ(localExpenseCount(), 0);
    EXPECT_EQ(receiptFileCount(), 0);
    // Exactly one entry is expected: signing in leaves the setting alone, and signing out turns it
    // off once.
    EXPECT_EQ(cloudSync->changes, QList<bool>{false});
    EXPECT_FALSE(SyncPushService::instance().isSessionActive());
    EXPECT_FALSE(repository->currentUser());
    EXPECT_EQ(orchestrator->resets, 1);  // the signed-out event clears the merge flags
}

// The service's own sign-out failing (a server error, no network) still ends
// the sign-in on this PC: the page shows not linked and nothing is left behind.
TEST_F(AccountViewModelTest, UnlinkingEndsTheSignInHereEvenWhenTheServiceSignOutFails) {
    // Both kinds run in the same session, so the second pass also shows that a sign-in works after
    // a sign-out the service failed to answer properly. The fault is limited to the logout path
    // and leaves the sign-in requests alone.
    for (const FaultKind kind : {FaultKind::serverError, FaultKind::dropConnection}) {
        SCOPED_TRACE(int(kind));
        awaitTask(accountViewModel().signInWithGoogle());
        seedLocalData();
        const int failing = backend().faults().inject(FaultRule{.kind = kind, .pathPrefix = QStringLiteral("/auth/v1/logout")});
        test::LogCapture logs;
        EXPECT_TRUE(awaitTask(accountViewModel().signOut()));
        backend().faults().remove(failing);
        EXPECT_TRUE(logs.contains(QStringLiteral("Sign-out on the service")));
        EXPECT_EQ(accountState(), kNotLinked);
        EXPECT_FALSE(repository->currentUser());
        EXPECT_EQ(localExpenseCount(), 0);
    }
}

TEST_F(AccountViewModelTest, ASignOutElsewhereShowsNotLinked) {
    awaitTask(accountViewModel().signInWithGoogle());
    // The session model signs out here, not the page, so the page has to follow a change it did
    // not start. One reset shows that the event is handled once although both models are alive.
    awaitTask(session->logout());
    EXPECT_EQ(accountState(), kNotLinked);
    EXPECT_EQ(orchestrator->resets, 1);
}

}  // namespace
}  // namespace quillet
