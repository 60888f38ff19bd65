/*
 * Runs the real desktop session model against a development backend, a simulated phone and a fake
 * clock. The usual path is startSession, signIn, requestCode, approval on the phone and then two
 * poll ticks: the first finds the approval, the second the session. Tests break that path at one
 * point, by moving the clock, editing backend rows or injecting faults, and then check the state
 * text, the stored preferences, the local data and the number of requests. Calling startSession
 * again on the same preferences stands for a restart. The last test needs none of this and checks
 * a static rule.
 */
#include "account_test_env.h"

#include "core/time/instant.h"
#include "desktop_session_backend.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"
#include "support/log_capture.h"
#include "support/phone_pairing.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

using test::awaitTask;

using devbackend::DesktopSessionBackend;
using devbackend::FaultKind;
using devbackend::FaultRule;
using test::AccountTestBase;

const QString kNeedsLogin = QStringLiteral("DesktopSessionUiState.needsLogin(sessionExpired: false)");
const QString kNeedsLoginExpired = QStringLiteral("DesktopSessionUiState.needsLogin(sessionExpired: true)");
const QString kNeedsActivation = QStringLiteral("DesktopSessionUiState.needsActivation()");
// The flag is written out just when it is set, so this text differs from kNeedsActivation and
// tells a timed-out code from a plain return to the start.
const QString kCodeExpired = QStringLiteral("DesktopSessionUiState.needsActivation(codeExpired: true)");
const QString kNeedsOnboarding = QStringLiteral("DesktopSessionUiState.needsMobileOnboarding()");
const QString kWaitingForActivation = QStringLiteral("DesktopSessionUiState.waitingForActivation()");
// The text says nothing about which session is active, so tests that care about this look into the
// entity as well.
const QString kActive = QStringLiteral("DesktopSessionUiState.active(session: Instance of 'DesktopSessionEntity')");
const QString kLoading = QStringLiteral("DesktopSessionUiState.loading()");

QString errorState(const QString& message) { return QStringLiteral("DesktopSessionUiState.error(message: %1)").arg(message); }

// Adds a phone that is signed in to the account the simulated browser will use, plus the steps for
// pairing it with this desktop.
class DesktopSessionTest : public AccountTestBase {
protected:
    // The base class comes first, because it provides the browser whose email decides which
    // account the phone belongs to.
    void SetUp() override {
        AccountTestBase::SetUp();
        phone = newPhone(browser->email);
        userId = userIdOf(phone->client());
    }

    // The gate's Google button, walked through the development backend.
    void signIn() {
        // Returns once the state has left loading, whatever the result. Scenarios in which the
        // sign-in is cancelled or fails use it too and check the state themselves.
        awaitTask(session->signInWithGoogle());
        // The signed-in event may have started the completion on its own.
        settle([&] { return !session->state().isLoading(); }, "the login completion");
    }
    // Gives an empty string if the model did not end up waiting for approval, so a failed request
    // shows up in the caller's next check.
    QString requestCode() {
        awaitTask(session->generateActivationCode());
        const auto* waiting = session->state().as<DesktopSessionWaiting>();
        return waiting ? waiting->pairingCode : QString();
    }
    // The phone approves a moment later; the desktop's polls find it.
    void approveOnPhone(const QString& code) {
        // Moves the approval to a later time than the code request. A session older than the code
        // is not accepted as its answer, so the two should not share one instant.
        clock->advance(1000);
        awaitTask(test::approvePairingCode(*phone, code));
    }
    // Covers the whole path including startSession and signIn, so a test calls it instead of those
    // and not after them.
    void pairToActive() {
        startSession();
        signIn();
        approveOnPhone(requestCode());
        advancePollTicks(1);
        settleState(kWaitingForActivation);
        advancePollTicks(1);
        settleState(kActive);
    }

    std::unique_ptr<test::PhoneSimulator> phone;
    // The account of the default browser email. It does not change when a test points the browser
    // at another account.
    QString userId;
};

// Every transition a person meets, from a fresh start to the state it ends in.
TEST_F(DesktopSessionTest, StateMachineScenarios) {
    // The steps to play and the state text they must end in. The steps run in an environment that
    // was set up just before.
    struct Scenario {
        const char* name;
        std::function<void()> play;
        QString want;
    };
    const Scenario scenarios[] = {
        {"first start with no stored login", [this] { startSession(); }, kNeedsLogin},
        {"sign-in cancelled in the browser",
         [this] {
             startSession();
             browser->cancelNext = true;
             signIn();
         },
         kNeedsLogin},
        {"sign-in with no phone known",
         [this] {
             startSession();
             browser->email = QStringLiteral("no-phone@example.com");
             // Creates the account but registers no device for it, which is what separates
             // onboarding from ordinary activation.
             newPhone(browser->email, /*registerDevice=*/false);
             signIn();
         },
         kNeedsOnboarding},
        {"sign-in with a phone", [this] { startSession(), signIn(); }, kNeedsActivation},
        {"the phone approves", [this] { pairToActive(); }, kActive},
        {"the pairing wait gives up on the 100th tick",
         [this] {
             startSession();
             signIn();
             requestCode();
             advancePollTicks(100);
         },
         kCodeExpired},
        {"the backend says the code expired",
         [this] {
             startSession();
             signIn();
             requestCode();
             // Rows are handed out as copies, so the change has to be written back before the next
             // poll can see it.
             for (Json row : backend().rows(QStringLiteral("pairing_codes"))) {
                 row["status"] = "expired";
                 backend().writeRow(QStringLiteral("pairing_codes"), row);
             }
             advancePollTicks(1);
         },
         kCodeExpired},
        {"the session wait gives up after its own 300 s",
         [this] {
             startSession();
             signIn();
             const QString code = requestCode();
             // Uses up half of the pairing wait first. The wait for the session must still last
             // its full 100 ticks afterwards, so the two waits do not share one budget. With 300
             // seconds for 100 ticks, a tick is three seconds.
             advancePollTicks(50);
             approveOnPhone(code);
             // The approval is seen, but no session of this PC appears.
             for (Json row : backend().rows(QStringLiteral("desktop_sessions"))) backend().deleteRow(QStringLiteral("desktop_sessions"), row);
             advancePollTicks(1);
             settleState(kWaitingForActivation);
             advancePollTicks(100);
         },
         kNeedsActivation},
        {"the 30-day login ran out",
         [this] {
             startSession();
             signIn();
             // One second in the past is enough for the next start to treat the login as run out.
             prefs->setString(DesktopSessionViewModel::kLoginExpiresAtKey,
                              Instant::fromDateTime(clock->now().addSecs(-1)).toIso8601());
             startSession();
         },
         kNeedsLogin},
        {"the backend sign-in was lost",
         [this] {
             startSession();
             signIn();
             // Signs out on the client, behind the model's back. The model has to take this as a
             // loss and set the expiry flag, unlike after its own logout.
             awaitTask(desktop->auth().signOut());
         },
         kNeedsLoginExpired},
        {"the account was merged",
         [this] {
             startSession();
             signIn();
             DesktopSessionBackend::of(backend()).markAccountMerged(userId);
             awaitTask(session->generateActivationCode());
         },
         errorState(DesktopSessionViewModel::kMergedAccountMessage)},
        {"log-out", [this] { pairToActive(), awaitTask(session->logout()); }, kNeedsLogin},
        {"cancel while waiting for approval",
         [this] {
             startSession();
             signIn();
             requestCode();
             session->cancelActivation();
         },
         kNeedsActivation},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The fixture has already been set up once, so it is torn down before each new start, the
        // first included. The environment of the last scenario is left for the test framework to
        // tear down.
        TearDown();
        SetUp();
        scenario.play();
        settleState(scenario.want);
        clock->advance(2000);  // late events (a sign-out's echo) change nothing
        QCoreApplication::processEvents();
        // The state is compared again without waiting, so a late event that moved the model on
        // would be caught here.
        EXPECT_EQ(stateText(), scenario.want);
    }
}

TEST_F(DesktopSessionTest, PairingShowsTheBackendsCodeAndActivatesThisPcsNewSession) {
    startSession();
    signIn();
    EXPECT_EQ(prefs->stringValue(DesktopSessionViewModel::kLoggedInUserIdKey), userId);
    EXPECT_EQ(prefs->stringValue(DesktopSessionViewModel::kLastRenewedDateKey), QStringLiteral("2025-03-10"));
    // Thirty days after the sign-in on 10 March at nine: 21 days remain in March and nine more
    // lead to 9 April.
    EXPECT_EQ(prefs->stringValue(DesktopSessionViewModel::kLoginExpiresAtKey), QStringLiteral("2025-04-09T09:00:00.000"));

    const QString code = requestCode();
    const std::vector<Json> codes = backend().rows(QStringLiteral("pairing_codes"));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(code, jsonString(codes[0]["code"]));
    const auto* waiting = session->state().as<DesktopSessionWaiting>();
    EXPECT_EQ(waiting->expiresAt, clock->now().addSecs(300));
    // The expiry must be in local time, which equality does not show, because QDateTime compares
    // instants.
    EXPECT_EQ(waiting->expiresAt.timeSpec(), Qt::LocalTime);

    approveOnPhone(code);
    advancePollTicks(1);
    settleState(kWaitingForActivation);

    // While only an older session of this PC is there, it is not taken for
    // the answer to this code.
    const Json fresh = backend().rows(QStringLiteral("desktop_sessions")).back();
    backend().deleteRow(QStringLiteral("desktop_sessions"), fresh);
    Json older = fresh;
    older["id"] = "older-session";
    older["created_at"] = "2025-03-09T00:00:00.000Z";
    // Keeps the row as the backend stored it, so the later delete works on the stored version.
    older = backend().writeRow(QStringLiteral("desktop_sessions"), older);
    advancePollTicks(2);
    // Two polls have seen the older session by now and must have passed over it.
    EXPECT_EQ(stateText(), kWaitingForActivation);
    backend().deleteRow(QStringLiteral("desktop_sessions"), older);
    backend().writeRow(QStringLiteral("desktop_sessions"), fresh);
    advancePollTicks(1);
    settleState(kActive);

    const auto& active = *session->state().as<DesktopSessionActive>();
    EXPECT_EQ(active.session->userId, userId);
    EXPECT_EQ(active.session->deviceId, deviceId());
    // Whole minutes are counted downwards: a few seconds after approval a little under 30 minutes
    // remain, which gives 29.
    EXPECT_EQ(active.session->remainingMinutes(), 29);  // 30 minutes from the approval, seconds ago
    EXPECT_TRUE(SyncPushService::instance().isSessionActive());
    // One entry in the list means synchronisation was started once and for this user.
    EXPECT_EQ(sync->startedFor, QStringList{userId});

    // The session ends at its expiry.
    clock->advance(30 * 60 * 1000);
    settleState(kNeedsActivation);
    EXPECT_FALSE(SyncPushService::instance().isSessionActive());
}

TEST_F(DesktopSessionTest, ThePairingWaitAsksNinetyNineTimesThenGivesUp) {
    startSession();
    signIn();
    requestCode();
    // Counting from here leaves out requests made while the code was being created.
    const int before = requests("GET", QStringLiteral("/rest/v1/pairing_codes"));
    advancePollTicks(99);
    EXPECT_TRUE(session->state().is<DesktopSessionWaiting>());
    // The hundredth tick ends the wait without another request, so the count stays at 99.
    advancePollTicks(1);
    settleState(kCodeExpired);
    EXPECT_EQ(requests("GET", QStringLiteral("/rest/v1/pairing_codes")) - before, 99);
}

TEST_F(DesktopSessionTest, ASecondCodeRequestDropsTheFirst) {
    startSession();
    signIn();
    // Started but not awaited, so the second request overlaps with it.
    auto first = test::startTask(session->generateActivationCode());
    const QString second = requestCode();
    // The first request is allowed to finish before the state is read. If its late answer could
    // still replace the second code, it would do so here.
    settle([&] { return first->done; });
    EXPECT_EQ(session->state().as<DesktopSessionWaiting>()->pairingCode, second);
    approveOnPhone(second);
    advancePollTicks(2);
    settleState(kActive);
}

TEST_F(DesktopSessionTest, AnExpiredLoginPurgesWithoutAskingTheSessionTable) {
    startSession();
    signIn();
    // Local data has to be there beforehand, otherwise the empty counts below would prove nothing.
    seedLocalData();
    prefs->setString(DesktopSessionViewModel::kLoginExpiresAtKey, Instant::fromDateTime(clock->now().addSecs(-1)).toIso8601());
    const int sessionReads = requests("GET", QStringLiteral("/rest/v1/desktop_sessions"));
    startSession();
    EXPECT_EQ(stateText(), kNeedsLogin);
    EXPECT_EQ(localExpenseCount(), 0);
    EXPECT_EQ(receiptFileCount(), 0);
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoggedInUserIdKey));
    EXPECT_FALSE(repository->currentUser());
    // The count is unchanged, so the stored expiry alone decided the matter.
    EXPECT_EQ(requests("GET", QStringLiteral("/rest/v1/desktop_sessions")), sessionReads);
}

TEST_F(DesktopSessionTest, ASignInWhoseBrowserCouldNotStartOffersTheAddressWhileItWaits) {
    startSession();
    browser->noBrowser = true;
    QString offered;
    bool stillWaiting = false;
    // Runs while the sign-in is still waiting, the one moment at which the address is on offer.
    // The values are kept in locals and checked once signIn has returned.
    browser->whileUnopened = [&] {
        offered = session->unopenedSignInAddress();
        stillWaiting = session->state().isLoading() && session->pendingSignInSequence().has_value();
    };
    signIn();
    EXPECT_TRUE(offered.startsWith(backend().baseUrl() + QStringLiteral("/auth/v1/authorize?"))) << offered.toStdString();
    EXPECT_TRUE(stillWaiting);
    // The address opened by hand completes the sign-in like the browser would.
    EXPECT_EQ(stateText(), kNeedsActivation);
    // The address belongs to one attempt and is cleared when that attempt is over.
    EXPECT_TRUE(session->unopenedSignInAddress().isEmpty());
}

// The login is recorded, but the backend sign-in did not come back with the
// start (its tokens were kept nowhere): nothing to pair, no expiry to tell.
TEST_F(DesktopSessionTest, AStartWithoutItsSignInGoesStraightToTheGate) {
    startSession();
    signIn();
    const QString recorded = prefs->stringValue(DesktopSessionViewModel::kLoginExpiresAtKey);
    awaitTask(desktop->auth().signOut());
    settleState(kNeedsLoginExpired);
    // Losing the sign-in removed the record, so it is put back to produce the combination under
    // test: a login on record and no sign-in behind it.
    prefs->setString(DesktopSessionViewModel::kLoginExpiresAtKey, recorded);
    const int sessionReads = requests("GET", QStringLiteral("/rest/v1/desktop_sessions"));
    // Forgets the earlier transitions, so that the check below covers this start alone.
    states.clear();
    startSession();
    // Looks through the transitions and not just the final state, because a brief flash of the
    // activation page would also be wrong.
    EXPECT_EQ(states.filter(QStringLiteral("needsActivation")), QStringList());
    EXPECT_EQ(stateText(), kNeedsLogin);
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));
    EXPECT_EQ(requests("GET", QStringLiteral("/rest/v1/desktop_sessions")), sessionReads);
}

TEST_F(DesktopSessionTest, TheLoginIsRenewedOnceADayAndAFailedRenewalIsRetriedAtTheNextStart) {
    startSession();
    signIn();
    const auto renewals = [&] { return requests("PATCH", QStringLiteral("/rest/v1/desktop_logins")); };
    startSession();  // the same day: nothing to renew
    EXPECT_EQ(renewals(), 0);

    // The next calendar day, but just 23 hours after the sign-in at nine. Renewal therefore goes
    // by the date and not by 24 hours having passed.
    clock->setNow(QDateTime(QDate(2025, 3, 11), QTime(8, 0)));
    const int fault = backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .method = "PATCH",
                                                          .pathPrefix = QStringLiteral("/rest/v1/desktop_logins")});
    startSession();
    EXPECT_EQ(renewals(), 1);
    // The stored date stays at the old day after the failure, and that is what makes the next
    // start try again.
    EXPECT_EQ(prefs->stringValue(DesktopSessionViewModel::kLastRenewedDateKey), QStringLiteral("2025-03-10"));
    EXPECT_EQ(stateText(), kNeedsActivation);

    backend().faults().remove(fault);
    startSession();
    EXPECT_EQ(renewals(), 2);
    EXPECT_EQ(prefs->stringValue(DesktopSessionViewModel::kLastRenewedDateKey), QStringLiteral("2025-03-11"));
    // Thirty days after 11 March at eight is 10 April at eight local time. The expected 23:00 UTC
    // on the day before corresponds to a local zone nine hours ahead.
    EXPECT_EQ(prefs->stringValue(DesktopSessionViewModel::kLoginExpiresAtKey), QStringLiteral("2025-04-09T23:00:00.000Z"));
    const Json login = backend().rows(QStringLiteral("desktop_logins")).front();
    EXPECT_EQ(jsonString(login["login_expires_at"]), QStringLiteral("2025-04-09T23:00:00.000Z"));
}

TEST_F(DesktopSessionTest, ASessionCheckWithoutAnAnswerKeepsTheLoginAndChecksAgain) {
    pairToActive();
    seedLocalData();
    // The server error hits the reads of the session table, so the start cannot learn whether the
    // session is still good.
    const int fault = backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .method = "GET",
                                                          .pathPrefix = QStringLiteral("/rest/v1/desktop_sessions")});
    startSession();
    EXPECT_EQ(stateText(), errorState(AuthRepository::kNetworkUnstableMessage));
    // An unanswered check must not be treated as an ended session: the login record, the local row
    // and the backend session all stay as they were.
    EXPECT_TRUE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));
    EXPECT_EQ(localExpenseCount(), 1);
    EXPECT_TRUE(backend().rows(QStringLiteral("desktop_sessions")).back()["is_active"].get<bool>());

    backend().faults().remove(fault);
    // The model repeats the check by itself after this delay; the test makes no further call.
    clock->advance(DesktopSessionViewModel::kSessionCheckRetryMs);
    settleState(kActive);
}

TEST_F(DesktopSessionTest, ALostSignInKeepsTheLocalDataAndOurOwnSignOutIsNoLoss) {
    startSession();
    signIn();
    seedLocalData();
    awaitTask(desktop->auth().signOut());
    settleState(kNeedsLoginExpired);
    // The rows survive because the same person may sign in again, while the login record goes.
    EXPECT_EQ(localExpenseCount(), 1);
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));

    // Logging out through the overlay: one transition, no lost-sign-in after it.
    // (The backend ended every session of the account with that sign-out,
    // the phone's too, so the phone signs in again.)
    phone = std::make_unique<test::PhoneSimulator>(newClient());
    awaitTask(phone->client().auth().signInWithPassword(browser->email, QStringLiteral("password123")));
    pairToActive();
    seedLocalData();
    states.clear();
    awaitTask(session->logout());
    clock->advance(2000);
    QCoreApplication::processEvents();
    // Comparing the full list shows that the model's own sign-out is not reported a second time as
    // a lost one.
    EXPECT_EQ(states, QStringList{kNeedsLogin});
    EXPECT_EQ(localExpenseCount(), 0);
    EXPECT_EQ(receiptFileCount(), 0);
    EXPECT_FALSE(repository->currentUser());
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));
    EXPECT_FALSE(SyncPushService::instance().isSessionActive());
    // Log-out has to end the sessions on the backend too, not just the local state.
    for (const Json& row : backend().rows(QStringLiteral("desktop_sessions"))) EXPECT_FALSE(row["is_active"].get<bool>());
}

// Completing the login after the browser returned: without a network the
// sign-in stays and the gate says so; a refusal signs out and cleans up.
TEST_F(DesktopSessionTest, ALoginCompletionThatFailsKeepsTheSignInOnlyWhenTheNetworkWasAtFault) {
    startSession();
    seedLocalData();
    // The dropped connection hits the request that records the login, after the browser part has
    // already succeeded.
    const int offline = backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection, .method = "POST",
                                                            .pathPrefix = QStringLiteral("/rest/v1/desktop_logins")});
    signIn();
    backend().faults().remove(offline);
    settleState(errorState(AuthRepository::kNetworkUnstableMessage));
    EXPECT_TRUE(repository->currentUser());
    EXPECT_EQ(localExpenseCount(), 1);
    // The completion did not go through, so no login may be on record even though the sign-in
    // itself is kept.
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));

    // The second half needs a clean environment, as the first one leaves a signed-in client and an
    // error state behind.
    TearDown();
    SetUp();
    startSession();
    seedLocalData();
    // Here the backend does answer, with a refusal, and that is handled differently from no answer
    // at all.
    backend().faults().inject(FaultRule{.kind = FaultKind::errorCode, .method = "POST", .pathPrefix = QStringLiteral("/rest/v1/desktop_logins"),
                                        .status = 403, .code = QStringLiteral("42501")});
    test::LogCapture logs;
    signIn();
    // Waits for any error state and not for one exact text, since the message is not what this
    // test fixes.
    settle([&] { return session->state().as<DesktopSessionError>() != nullptr; }, "the failed completion");
    EXPECT_TRUE(logs.contains(QStringLiteral("Complete login failed: ")));
    EXPECT_FALSE(repository->currentUser());
    // In contrast to the network case, the local data goes together with the sign-in.
    EXPECT_EQ(localExpenseCount(), 0);
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoginExpiresAtKey));
}

TEST_F(DesktopSessionTest, AMergedAccountPurgesAndSignsOut) {
    startSession();
    signIn();
    seedLocalData();
    DesktopSessionBackend::of(backend()).markAccountMerged(userId);
    // Capturing starts before the request, so that the log line written during it is included.
    test::LogCapture logs;
    awaitTask(session->generateActivationCode());
    EXPECT_EQ(stateText(), errorState(DesktopSessionViewModel::kMergedAccountMessage));
    EXPECT_EQ(localExpenseCount(), 0);
    EXPECT_FALSE(repository->currentUser());
    EXPECT_FALSE(prefs->contains(DesktopSessionViewModel::kLoggedInUserIdKey));
    EXPECT_TRUE(logs.contains(QStringLiteral("[DesktopSession] Generate activation code failed: ")));

    // Retry finds no sign-in and leads to the gate with the expiry notice.
    awaitTask(session->generateActivationCode());
    EXPECT_EQ(stateText(), kNeedsLoginExpired);
}

TEST_F(DesktopSessionTest, TheSignedInEventCompletesTheLoginOnce) {
    startSession();
    states.clear();
    signIn();
    // The awaited call and the signed-in event may both try to complete the login. Exactly two
    // transitions, and the single requests below, show that the completion ran once.
    EXPECT_EQ(states, (QStringList{kLoading, kNeedsActivation}));
    EXPECT_EQ(requests("POST", QStringLiteral("/rest/v1/desktop_logins")), 1);
    EXPECT_EQ(requests("GET", QStringLiteral("/rest/v1/user_devices")), 1);
    EXPECT_FALSE(session->pendingSignInSequence());

    // Cancelled at the gate while the window was open: the late sign-in changes nothing.
    awaitTask(desktop->auth().signOut());
    settleState(kNeedsLoginExpired);
    auto running = test::startTask(session->signInWithGoogle());
    // Cancels while the sign-in task is still running; the task is then allowed to finish, so its
    // late result has a chance to do harm.
    session->cancelOAuth();
    settle([&] { return running->done; });
    clock->advance(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(stateText(), kNeedsLogin);
    // Still the one request from the first sign-in, so the cancelled attempt recorded no login.
    EXPECT_EQ(requests("POST", QStringLiteral("/rest/v1/desktop_logins")), 1);
}

TEST_F(DesktopSessionTest, AnAccountSwitchNeverShowsOrPushesTheFirstUsersRows) {
    pairToActive();
    seedLocalData();
    EXPECT_EQ(LocalDataOwner::read(*prefs), userId);

    // The first account's sign-in is lost; somebody else signs in on this PC.
    awaitTask(desktop->auth().signOut());
    settleState(kNeedsLoginExpired);
    browser->email = QStringLiteral("lee@example.com");
    auto secondPhone = newPhone(browser->email);
    const QString secondUser = userIdOf(secondPhone->client());
    // Stays at -1 if the activation state is never reached, which keeps a hook that did not run
    // from passing as zero rows.
    int rowsWhenActivated = -1;
    // Counts the rows at the very moment the state changes. Checking after signIn would miss a
    // purge that came too late, with the first user's rows visible for a short while.
    QObject::connect(session.get(), &DesktopSessionViewModel::stateChanged, session.get(), [&] {
        if (session->state().is<DesktopSessionNeedsActivation>()) rowsWhenActivated = localExpenseCount();
    });
    signIn();
    EXPECT_EQ(stateText(), kNeedsActivation);
    EXPECT_EQ(rowsWhenActivated, 0);
    EXPECT_EQ(receiptFileCount(), 0);
    EXPECT_EQ(LocalDataOwner::read(*prefs), secondUser);
    // None of the first user's rows may have been pushed under the second account.
    for (const Json& row : backend().rows(QStringLiteral("sync_expenses"))) EXPECT_NE(jsonString(row["user_id"]), secondUser);

    // The same account signing in again keeps its rows.
    seedLocalData();
    awaitTask(desktop->auth().signOut());
    settleState(kNeedsLoginExpired);
    signIn();
    // The owner on record matches the account signing in, so nothing is purged this time.
    EXPECT_EQ(localExpenseCount(), 1);
}

TEST_F(DesktopSessionTest, PushSessionEventsMoveOnlyForward) {
    pairToActive();
    SyncPushService& push = SyncPushService::instance();
    const QDateTime now = clock->now();
    const QDateTime later = now.addSecs(3600);
    // The signal is emitted directly and the state is read on the next line. The new end is passed
    // in UTC and must arrive in the session as local time.
    emit push.sessionEvent({SyncPushSessionEvent::Kind::sessionExtended, now, later.toUTC()});
    EXPECT_EQ(session->state().as<DesktopSessionActive>()->session->expiresAt, later);
    EXPECT_EQ(session->state().as<DesktopSessionActive>()->session->expiresAt.timeSpec(), Qt::LocalTime);
    // An event older than the last one handled is ignored.
    emit push.sessionEvent({SyncPushSessionEvent::Kind::sessionExpired, now.addSecs(-1), std::nullopt});
    EXPECT_TRUE(session->state().isActive());
    // An extension whose end has already passed ends the session at once.
    emit push.sessionEvent({SyncPushSessionEvent::Kind::sessionExtended, now, now.addSecs(-5)});
    EXPECT_EQ(stateText(), kNeedsActivation);
    // An extension while not active changes nothing.
    emit push.sessionEvent({SyncPushSessionEvent::Kind::sessionExtended, now.addSecs(1), later});
    EXPECT_EQ(stateText(), kNeedsActivation);
}

TEST_F(DesktopSessionTest, ManualExtensionAndDeactivation) {
    pairToActive();
    clock->advance(60 * 1000);
    EXPECT_TRUE(awaitTask(session->extendSession()));
    // The extension starts a new full period at the current time, so the minute that passed before
    // it is not subtracted.
    EXPECT_EQ(session->state().as<DesktopSessionActive>()->session->remainingMinutes(), 30);

    // No answer is no verdict.
    const int fault = backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection, .method = "PATCH",
                                                          .pathPrefix = QStringLiteral("/rest/v1/desktop_sessions")});
    // A failed request reports false but leaves the session active, because losing the connection
    // says nothing about whether the session has ended.
    EXPECT_FALSE(awaitTask(session->extendSession()));
    EXPECT_TRUE(session->state().isActive());
    backend().faults().remove(fault);

    awaitTask(session->deactivateSession());
    EXPECT_EQ(stateText(), kNeedsActivation);
    EXPECT_FALSE(backend().rows(QStringLiteral("desktop_sessions")).back()["is_active"].get<bool>());
    // The ended session is not extended again.
    EXPECT_FALSE(awaitTask(session->extendSession()));
    EXPECT_EQ(stateText(), kNeedsActivation);
}

TEST(DesktopSessionRules, RejectedCredentials) {
    struct Case {
        std::exception_ptr error;
        bool rejected;
    };
    // The status is 400 in all of these, so the verdict has to come from the code, the message or
    // the details.
    const auto rest = [](QString code, QString message, QString details = {}) {
        return std::make_exception_ptr(BackendError(400, std::move(code), std::move(message), std::move(details)));
    };
    // A refused token counts as rejected whether it shows in the code, in the message or in the
    // details alone. Connection trouble, an ordinary database error and a null exception do not,
    // so none of those is taken as a reason to give up the credentials.
    const Case cases[] = {
        {std::make_exception_ptr(AuthError(400, QStringLiteral("bad_jwt"), QStringLiteral("invalid"))), true},
        {std::make_exception_ptr(AuthRetryableFetchError(503, QStringLiteral("offline"))), false},
        {rest(QStringLiteral("401"), QStringLiteral("Unauthorized")), true},
        {rest(QStringLiteral("PGRST301"), QStringLiteral("x")), true},
        {rest(QStringLiteral("PGRST303"), QStringLiteral("x")), true},
        {rest(QStringLiteral("XX000"), QStringLiteral("JWT expired")), true},
        {rest(QStringLiteral("XX000"), QStringLiteral("bad"), QStringLiteral("Invalid Token given")), true},
        {rest(QStringLiteral("23503"), QStringLiteral("violates foreign key")), false},
        {std::make_exception_ptr(NetworkError(QStringLiteral("connection refused"))), false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeException(c.error).toStdString());
        EXPECT_EQ(DesktopSessionViewModel::isAuthRejected(c.error), c.rejected);
    }
}

}  // namespace
}  // namespace quillet
