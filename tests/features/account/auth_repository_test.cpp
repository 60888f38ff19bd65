/*
 * Exercises the auth repository against the in-process backend: OAuth sign-in, pairing codes,
 * desktop session and login rows, and sign-out. Results are read from return values, from the
 * backend's tables and request log, and from captured log lines. Two further tests cover pure
 * mapping rules and need neither fixture nor backend. Injected faults separate three kinds of
 * failure: a refusal that comes back as a value, a lost connection that is thrown, and cleanup
 * errors that are logged while the sign-out goes on.
 */
#include "account_test_env.h"

#include "features/account/domain/pairing_code_entity.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"
#include "support/log_capture.h"
#include "support/phone_pairing.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

using devbackend::FaultKind;
using devbackend::FaultRule;
using devbackend::ProcedureCall;

class AuthRepositoryTest : public test::AccountTestBase {};

TEST_F(AuthRepositoryTest, GoogleSignInUsesPkceAndKeepsTheCodeOutOfTheLog) {
    test::LogCapture logs;
    ASSERT_TRUE(awaitTask(repository->signInWithGoogle()));
    const auto account = repository->currentAccount();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->email, QStringLiteral("kim@example.com"));
    EXPECT_EQ(account->displayName, QStringLiteral("kim"));
    EXPECT_EQ(account->provider, AuthProvider::google);

    // The opened address is recovered from its log line. Comparing the whole key list in order
    // makes an added, missing or moved parameter fail, and the two code_challenge keys are what
    // shows that PKCE is in use.
    const auto authorize = std::find_if(logs.lines().begin(), logs.lines().end(),
                                        [](const QString& line) { return line.startsWith(QStringLiteral("[Auth] Desktop OAuth URL: ")); });
    ASSERT_NE(authorize, logs.lines().end());
    const QUrlQuery query(QUrl(authorize->mid(QStringLiteral("[Auth] Desktop OAuth URL: ").size())));
    QStringList keys;
    for (const auto& item : query.queryItems()) keys << item.first;
    EXPECT_EQ(keys, (QStringList{"prompt", "provider", "redirect_to", "scope", "code_challenge", "code_challenge_method"}));
    // The address is percent-encoded inside the query, so it is fully decoded before the
    // comparison. The provider is sent back to a backend function, not straight to the
    // application's own scheme, which appears in the callback line checked next.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
              backend().baseUrl() + QStringLiteral("/functions/v1/desktop-oauth-callback"));
    EXPECT_TRUE(logs.contains(QStringLiteral("[Auth] Desktop OAuth callback: tallibo://auth-callback")));
    // The text "code=" is not part of "code_challenge=" or "code_challenge_method=", so the logged
    // sign-in address passes, while a callback logged with its query would fail.
    for (const QString& line : logs.lines()) EXPECT_FALSE(line.contains(QStringLiteral("code="))) << line.toStdString();

    // Kakao asks for its own scope and no account chooser.
    awaitTask(desktop->auth().signOut());
    // The Google address contained prompt=, so the earlier lines must go before its absence can be
    // checked for Kakao.
    logs.clear();
    ASSERT_TRUE(awaitTask(repository->signInWithKakao()));
    EXPECT_TRUE(logs.contains(QStringLiteral("provider=kakao&redirect_to=")));
    EXPECT_TRUE(logs.contains(QStringLiteral("scope=account_email")));
    EXPECT_FALSE(logs.contains(QStringLiteral("prompt=")));
}

// Covers an access token without a refresh token, an error answer, and a code the exchange
// refuses. The third callback also carries both tokens in its fragment and must still fail, so a
// code takes precedence and its refusal does not fall back to the tokens.
TEST_F(AuthRepositoryTest, CallbacksWithoutACodeOrBothTokensSignNobodyIn) {
    struct Case {
        const char* callback;
        const char* logLine;
    };
    const Case cases[] = {
        {"tallibo://auth-callback#access_token=abc", "[Auth] Desktop OAuth: no code or access_token in callback URL"},
        {"tallibo://auth-callback?error=access_denied", "[Auth] Desktop OAuth: no code or access_token in callback URL"},
        // A code that no waiting attempt of this client made is refused by the exchange.
        {"tallibo://auth-callback?code=forged#access_token=a&refresh_token=b", "[Auth] Desktop OAuth failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        browser->fixedCallback = QUrl(QString::fromLatin1(c.callback));
        test::LogCapture logs;
        EXPECT_FALSE(awaitTask(repository->signInWithGoogle()));
        EXPECT_FALSE(repository->currentUser());
        EXPECT_TRUE(logs.contains(QString::fromLatin1(c.logLine)));
        // Matters for the third case, whose code is "forged": a refused code must stay out of the
        // log just like an accepted one.
        EXPECT_FALSE(logs.contains(QStringLiteral("forged")));
    }
    browser->fixedCallback.reset();
    // A cancelled window throws inside the browser, yet the caller gets the same false as for
    // other failed sign-ins; the reason is found in the log.
    browser->cancelNext = true;
    test::LogCapture logs;
    EXPECT_FALSE(awaitTask(repository->signInWithGoogle()));
    EXPECT_TRUE(logs.contains(QStringLiteral("[Auth] Desktop OAuth failed: The sign-in was cancelled")));
}

// Google is the provider when nothing else is named: the first case has just an "email" identity
// and the second none at all. In the third, full_name wins over name, and the declared provider
// kakao becomes the account's main one although google stands first in the list.
TEST(AuthRepositoryRules, AccountsFromBackendUsers) {
    struct Case {
        const char* name;
        AuthUser user;
        QList<AuthProvider> providers;
        AccountEntity account;
    };
    const Case cases[] = {
        {"only an e-mail identity", {QStringLiteral("u1"), QStringLiteral("a@x.com"), {}, {}, {QStringLiteral("email")}},
         {AuthProvider::google}, {QStringLiteral("u1"), QStringLiteral("a@x.com"), std::nullopt, std::nullopt, AuthProvider::google}},
        {"name and picture as fallbacks, no e-mail",
         {QStringLiteral("u2"), QString(), {{QStringLiteral("name"), QStringLiteral("Lee")}, {QStringLiteral("picture"), QStringLiteral("p.png")}},
          {}, {}},
         {AuthProvider::google}, {QStringLiteral("u2"), QString(), QStringLiteral("Lee"), QStringLiteral("p.png"), AuthProvider::google}},
        {"kakao declared main among two",
         {QStringLiteral("u3"), QStringLiteral("k@x.com"),
          {{QStringLiteral("full_name"), QStringLiteral("Kim")}, {QStringLiteral("name"), QStringLiteral("ignored")}},
          {{QStringLiteral("provider"), QStringLiteral("kakao")},
           {QStringLiteral("providers"), QVariantList{QStringLiteral("google"), QStringLiteral("kakao")}}},
          {QStringLiteral("google")}},
         {AuthProvider::google, AuthProvider::kakao},
         {QStringLiteral("u3"), QStringLiteral("k@x.com"), QStringLiteral("Kim"), std::nullopt, AuthProvider::kakao}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third user names google both among the providers and as an identity, yet the
        // expected list holds it once, so the two sources are merged without duplicates.
        EXPECT_EQ(AuthRepository::parseProviders(c.user), c.providers);
        EXPECT_EQ(AuthRepository::accountFromUser(c.user), c.account);
    }
}

// A row without a creation time gets one worked out from its expiry: 00:05 UTC less five minutes
// gives 00:00 UTC. The code and the expiry themselves are required, and a row lacking either
// throws.
TEST(AuthRepositoryRules, PairingCodeRows) {
    const PairingCodeEntity withoutCreation = PairingCodeEntity::fromGenerateRpcRow(
        Json{{"out_code", "123456"}, {"out_expires_at", "2025-03-10T00:05:00.000Z"}});
    EXPECT_EQ(withoutCreation.code, QStringLiteral("123456"));
    EXPECT_EQ(withoutCreation.expiresAt, QDateTime(QDate(2025, 3, 10), QTime(0, 5), Qt::UTC));
    // QDateTime compares moments in time, so the equality above would also hold for a UTC value.
    // The conversion to local time therefore needs this check of its own.
    EXPECT_EQ(withoutCreation.expiresAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(withoutCreation.createdAt, QDateTime(QDate(2025, 3, 10), QTime(0, 0), Qt::UTC));
    EXPECT_THROW(PairingCodeEntity::fromGenerateRpcRow(Json{{"out_expires_at", "2025-03-10T00:05:00Z"}}), Error);
    EXPECT_THROW(PairingCodeEntity::fromGenerateRpcRow(Json{{"out_code", "1"}}), Error);
}

TEST_F(AuthRepositoryTest, PairingCodeFailuresCarryTheirMessage) {
    // SetUp signs nobody in on the desktop, so this first call meets the missing account and
    // returns it as a message instead of throwing.
    EXPECT_EQ(awaitTask(repository->createPairingCode(deviceId())).message(), QStringLiteral("로그인이 필요합니다"));
    ASSERT_TRUE(awaitTask(repository->signInWithGoogle()));

    // Replaces the backend's procedure with one that answers successfully but returns no row,
    // which is a failure the status of the response does not show.
    backend().registerProcedure({QStringLiteral("generate_pairing_code"), [](const ProcedureCall&) { return Json::array(); }});
    const Result<PairingCodeEntity> empty = awaitTask(repository->createPairingCode(deviceId()));
    EXPECT_TRUE(empty.message().startsWith(QStringLiteral("페어링 코드 생성에 실패했습니다: "))) << empty.message().toStdString();

    backend().faults().inject(FaultRule{.kind = FaultKind::timeout, .pathPrefix = QStringLiteral("/rest/v1/rpc/generate_pairing_code")});
    auto slow = test::startTask(repository->createPairingCode(deviceId()));
    // The empty answer above was the first request to this path, so a count of two means the slow
    // one has arrived. Moving the clock before that could miss the request's time limit, which has
    // to be running for the 15000 to use it up.
    settle([&] { return backend().requestLog().count("POST", QStringLiteral("/rest/v1/rpc/generate_pairing_code")) == 2; });
    clock->advance(15000);
    settle([&] { return slow->done; });
    EXPECT_EQ(slow->value->message(), AuthRepository::kNetworkUnstableMessage);
    EXPECT_TRUE(slow->value->exception());
}

TEST_F(AuthRepositoryTest, DesktopSessionsAndLogins) {
    ASSERT_TRUE(awaitTask(repository->signInWithGoogle()));
    const QString user = repository->currentUser()->id;
    EXPECT_FALSE(awaitTask(repository->getDesktopSession(deviceId())));

    // An expired row still marked active is closed and not handed out.
    backend().writeRow(QStringLiteral("desktop_sessions"),
                       Json{{"user_id", toStd(user)}, {"device_id", toStd(deviceId())}, {"is_active", true},
                            {"created_at", "2025-03-09T00:00:00.000Z"}, {"expires_at", "2025-03-09T23:59:00.000Z"}});
    EXPECT_FALSE(awaitTask(repository->getDesktopSession(deviceId())));
    EXPECT_FALSE(backend().rows(QStringLiteral("desktop_sessions")).front()["is_active"].get<bool>());

    EXPECT_TRUE(awaitTask(repository->createDesktopLogin(deviceId(), user)));
    EXPECT_TRUE(awaitTask(repository->createDesktopLogin(deviceId(), user)));  // upsert, one row
    const std::vector<Json> logins = backend().rows(QStringLiteral("desktop_logins"));
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(jsonString(logins[0]["login_method"]), QStringLiteral("oauth"));
    EXPECT_EQ(jsonString(logins[0]["device_name"]), QStringLiteral("TEST-PC"));
    // The login lasts 30 days from the clock's start: from 10 March, 00:00 UTC, 21 days lead to 31
    // March and nine more to 9 April. The expected text holds for a local zone nine hours ahead of
    // UTC.
    EXPECT_EQ(jsonString(logins[0]["login_expires_at"]), QStringLiteral("2025-04-09T00:00:00.000Z"));

    // The desktop's own device row is never taken for a phone.
    EXPECT_FALSE(awaitTask(repository->hasLinkedMobileAccount(user)));
    // Called with this PC's id, so it adds the PC's own row. The answer must stay false with that
    // row present and turn true once the ios row is written, which rules out a check that merely
    // looks for some device.
    awaitTask(repository->registerMobileDevice(deviceId()));
    EXPECT_FALSE(awaitTask(repository->hasLinkedMobileAccount(user)));
    backend().writeRow(QStringLiteral("user_devices"),
                       Json{{"user_id", toStd(user)}, {"device_id", "phone-1"}, {"platform", "ios"}});
    EXPECT_TRUE(awaitTask(repository->hasLinkedMobileAccount(user)));
}

TEST_F(AuthRepositoryTest, NetworkFailuresOfTheLoginStepsReachTheCaller) {
    ASSERT_TRUE(awaitTask(repository->signInWithGoogle()));
    const QString user = repository->currentUser()->id;
    // The fault is injected after the sign-in and limited to the REST path, so the account is in
    // place and just the two steps under test lose their connection. Throwing lets the caller tell
    // a missing answer from a negative one.
    const int fault = backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection, .pathPrefix = QStringLiteral("/rest/v1/")});
    EXPECT_THROW(awaitTask(repository->hasLinkedMobileAccount(user)), NetworkError);
    EXPECT_THROW(awaitTask(repository->createDesktopLogin(deviceId(), user)), NetworkError);
    backend().faults().remove(fault);
    // A refusal is an answer: false, not an exception.
    backend().faults().inject(FaultRule{.kind = FaultKind::errorCode, .status = 403, .code = QStringLiteral("42501")});
    EXPECT_FALSE(awaitTask(repository->createDesktopLogin(deviceId(), user)));
}

// The cleanup requests fail on the REST path while the auth path stays untouched. Each of the
// three steps has its own log line, so finding all three proves that one failing step does not
// keep the next from being tried.
TEST_F(AuthRepositoryTest, SignOutSignsOutEvenWhenEveryCleanupFails) {
    ASSERT_TRUE(awaitTask(repository->signInWithGoogle()));
    backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/")});
    test::LogCapture logs;
    EXPECT_TRUE(awaitTask(repository->signOut()).isSuccess());
    EXPECT_FALSE(repository->currentUser());
    for (const char* line : {"[Auth] Desktop sessions cleanup failed: ", "[Auth] Desktop logins cleanup failed: ",
                             "[Auth] User devices cleanup failed: "}) {
        EXPECT_TRUE(logs.contains(QString::fromLatin1(line))) << line;
    }

    backend().faults().clear();
    // Nobody is signed in any more, so the cleanup has no user to work for. It reports success,
    // and the unchanged number of requests shows that it did so without asking the backend.
    const int before = int(backend().requestLog().entries().size());
    EXPECT_TRUE(awaitTask(repository->deactivateAllDesktopSessionsForCurrentUser()).isSuccess());
    EXPECT_EQ(int(backend().requestLog().entries().size()), before);
}

}  // namespace
}  // namespace quillet
