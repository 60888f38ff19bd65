/*
 * Tests sign-in, token refresh, sign-out and session restore of the backend client against a
 * development backend. Browser sign-in goes from an authorize URL through redirects to an app
 * callback, whose code is then exchanged for a session. The client keeps the secret half of that
 * exchange, so building the URL and exchanging the code must happen on the same client.
 * Time-dependent tests move a fake clock and then run the event loop until the expected event
 * arrives.
 */
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"

#include "auth_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/memory_token_store.h"
#include "platform/clock/fake_clock.h"
#include "platform/webauth/redirect_following_authenticator.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::AuthService;
using devbackend::FaultKind;
using devbackend::FaultRule;

class BackendAuthTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        // Browser sign-in in these tests has no page for a user to fill in; it names the user in a
        // request header instead.
        backend().setDevelopmentSignIn(true);
    }
    // The redirect target is the backend's callback function, not the app's own scheme. That
    // function passes the code on to the app.
    OAuthAuthorizeRequest googleRequest() const {
        return {QStringLiteral("google"), backend().baseUrl() + QStringLiteral("/functions/v1/desktop-oauth-callback"),
                QStringLiteral("email"), {{QStringLiteral("prompt"), QStringLiteral("select_account")}}};
    }
    // Follows redirects from the authorize URL until one uses the app's scheme, and returns that
    // last URL with the code in its query.
    QUrl signInThroughBrowser(const QUrl& authorizeUrl, const QString& email = QStringLiteral("kim@example.com")) {
        RedirectFollowingAuthenticator browser({{AuthService::autoSignInHeader(), email.toUtf8()}});
        return await(browser.authenticate(authorizeUrl, QStringLiteral("tallibo")));
    }
    // Gives an empty string when the callback has no code.
    static QString codeOf(const QUrl& callback) { return QUrlQuery(callback).queryItemValue(QStringLiteral("code")); }

    // Lets const members such as googleRequest reach the backend, which the base fixture hands out
    // only through a non-const accessor.
    devbackend::DevBackend& backend() const { return const_cast<BackendAuthTest*>(this)->DevBackendFixture::backend(); }
};

TEST_F(BackendAuthTest, PkceSignInRunsEndToEndThroughTheCallbackFunction) {
    auto client = newClient();
    const QUrl authorize = client->auth().authorizeUrl(googleRequest());
    const QUrlQuery query(authorize);
    const QStringList keys = [&] {
        QStringList names;
        for (const auto& item : query.queryItems()) names << item.first;
        return names;
    }();
    // The order is compared too: the caller's extra parameter comes first and the two PKCE
    // parameters come last.
    EXPECT_EQ(keys, (QStringList{"prompt", "provider", "redirect_to", "scope", "code_challenge", "code_challenge_method"}));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));

    std::vector<AuthChangeEvent> events;
    // Declared after the vector so that it is destroyed first, while the vector the callback
    // writes to still exists.
    QObject context;
    client->auth().onAuthStateChange(&context, [&](const AuthStateEvent& event) { events.push_back(event.event); });

    const QUrl callback = signInThroughBrowser(authorize);
    EXPECT_EQ(callback.scheme(), QStringLiteral("tallibo"));
    ASSERT_FALSE(codeOf(callback).isEmpty());
    const AuthSession session = await(client->auth().exchangeCodeForSession(codeOf(callback)));
    EXPECT_EQ(session.user.email, QStringLiteral("kim@example.com"));
    EXPECT_EQ(session.user.identityProviders, QStringList{QStringLiteral("google")});
    EXPECT_EQ(client->auth().currentUser()->id, session.user.id);
    EXPECT_EQ(events.back(), AuthChangeEvent::signedIn);
    // A successful exchange uses up the waiting attempt.
    EXPECT_FALSE(client->auth().hasPendingSignIn());

    // The session works for requests, and a code is good for one exchange only.
    backend().registerTable({.name = QStringLiteral("notes")});
    await(client->from(QStringLiteral("notes")).insert(Json{{"title", "x"}}).execute());
    // The insert named no user; the backend filled in the owner from the session's token.
    EXPECT_EQ(backend().rows(QStringLiteral("notes")).front()["user_id"], toStd(session.user.id));
    // Starts a new attempt, so the refusal below is due to the spent code and not to the lack of a
    // waiting attempt.
    client->auth().authorizeUrl(googleRequest());
    EXPECT_THROW(await(client->auth().exchangeCodeForSession(codeOf(callback))), AuthError);
}

TEST_F(BackendAuthTest, ACallbackOfAnotherAttemptIsRefused) {
    auto client = newClient();
    EXPECT_THROW(await(client->auth().exchangeCodeForSession(QStringLiteral("anything"))), AuthError);  // nothing waits

    // Each authorize URL replaces the verifier the client holds. After the second one, the first
    // code no longer fits, although the backend issued it properly.
    const QUrl first = signInThroughBrowser(client->auth().authorizeUrl(googleRequest()));
    const QUrl second = signInThroughBrowser(client->auth().authorizeUrl(googleRequest()));
    try {
        await(client->auth().exchangeCodeForSession(codeOf(first)));
        FAIL() << "a code of an earlier attempt was accepted";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("bad_code_verifier"));
    }
    // The refused code must neither create a session nor discard the waiting verifier, or the
    // second code would fail below.
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_NO_THROW(await(client->auth().exchangeCodeForSession(codeOf(second))));
}

TEST_F(BackendAuthTest, TheAuthorizeStepRefusesForeignRedirectsAndMissingChallenges) {
    auto client = newClient();
    OAuthAuthorizeRequest foreign = googleRequest();
    foreign.redirectTo = QStringLiteral("https://attacker.invalid/steal");
    EXPECT_THROW(signInThroughBrowser(client->auth().authorizeUrl(foreign)), Error);

    // Removes only the challenge and leaves the rest of a valid request, so the refusal can be put
    // down to that one parameter.
    QUrl withoutChallenge = client->auth().authorizeUrl(googleRequest());
    QUrlQuery query(withoutChallenge);
    query.removeAllQueryItems(QStringLiteral("code_challenge"));
    withoutChallenge.setQuery(query);
    EXPECT_THROW(signInThroughBrowser(withoutChallenge), Error);
}

TEST_F(BackendAuthTest, RefreshesBeforeExpiryAndSpendsEachRefreshTokenOnce) {
    // The clock comes before the client and the lifetime before sign-in, so that the first token
    // already expires by both. With 120 seconds of life and a refresh one minute early, the
    // refresh is due at 60 seconds; advancing 61 passes it.
    FakeClock clock;
    backend().setAccessTokenLifetimeSeconds(120);
    auto client = signedInClient(QStringLiteral("lee@example.com"));
    const AuthSession first = *client->auth().currentSession();

    std::vector<AuthStateEvent> events;
    QObject context;
    client->auth().onAuthStateChange(&context, [&](const AuthStateEvent& event) { events.push_back(event); });
    clock.advance(61'000);  // the refresh is due a minute before the end
    // Reading the last event needs no check for an empty vector, because a new listener is handed
    // the latest event at once.
    ASSERT_TRUE(test::processEventsUntil([&] { return events.back().event == AuthChangeEvent::tokenRefreshed; }));
    const AuthSession second = *client->auth().currentSession();
    EXPECT_NE(second.accessToken, first.accessToken);
    EXPECT_NE(second.refreshToken, first.refreshToken);

    // The old refresh token is spent; a session set from the new one works.
    auto other = newClient();
    EXPECT_THROW(await(other->auth().setSession(first.refreshToken)), AuthError);
    // This spends the refresh token that the first client still holds, so that client could not
    // refresh with it afterwards.
    EXPECT_NO_THROW(await(other->auth().setSession(client->auth().currentSession()->refreshToken)));
    EXPECT_EQ(other->auth().latestEvent().event, AuthChangeEvent::tokenRefreshed);
}

TEST_F(BackendAuthTest, AnExpiredTokenIsRefreshedBeforeTheRequestThatNeedsIt) {
    FakeClock clock;
    backend().setAccessTokenLifetimeSeconds(3600);
    auto client = signedInClient(QStringLiteral("park@example.com"));
    const QString before = client->auth().currentSession()->accessToken;
    backend().registerTable({.name = QStringLiteral("notes")});
    // Jump past the end without letting the timer run first.
    clock.setNow(clock.now().addSecs(7200));
    await(client->from(QStringLiteral("notes")).select().rows());
    EXPECT_NE(client->auth().currentSession()->accessToken, before);
    EXPECT_EQ(backend().requestLog().entries().back().status, 200);
}

TEST_F(BackendAuthTest, ATransientRefreshFailureIsReportedAsRetryableAndKeepsTheSession) {
    FakeClock clock;
    backend().setAccessTokenLifetimeSeconds(120);
    auto client = signedInClient(QStringLiteral("cho@example.com"));
    // Added after sign-in and limited to one use, so the scheduled refresh meets the failure and
    // the next try gets through.
    backend().faults().inject({.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/auth/v1/token"), .status = 503, .times = 1});
    std::vector<AuthStateEvent> events;
    QObject context;
    client->auth().onAuthStateChange(&context, [&](const AuthStateEvent& event) { events.push_back(event); });
    clock.advance(61'000);
    ASSERT_TRUE(test::processEventsUntil([&] { return events.back().isError(); }));
    EXPECT_THROW(std::rethrow_exception(events.back().error), AuthRetryableFetchError);
    // A temporary failure must not sign the user out; the session has to stay for the next try.
    EXPECT_TRUE(client->auth().currentSession().has_value());
    clock.advance(10'000);  // the client tries again by itself
    // The error state is checked along with the kind, so an event that carries an error cannot
    // pass for a finished refresh.
    ASSERT_TRUE(test::processEventsUntil([&] { return events.back().event == AuthChangeEvent::tokenRefreshed && !events.back().isError(); }));
}

TEST_F(BackendAuthTest, SignOutEndsTheSessionHereAndOnTheBackend) {
    auto client = signedInClient(QStringLiteral("han@example.com"));
    // Copied before signing out, because the client no longer has the tokens afterwards.
    const AuthSession session = *client->auth().currentSession();
    await(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession().has_value());
    EXPECT_EQ(client->auth().latestEvent().event, AuthChangeEvent::signedOut);
    // The access token stops working on the backend at once, without waiting for its expiry, and
    // the refresh token is refused below as well.
    EXPECT_TRUE(backend().auth().userForAccessToken(session.accessToken.toLatin1()).isEmpty());
    auto other = newClient();
    EXPECT_THROW(await(other->auth().setSession(session.refreshToken)), AuthError);
}

TEST_F(BackendAuthTest, TheStateStreamReplaysTheLatestEventToANewListener) {
    auto client = signedInClient(QStringLiteral("yoon@example.com"));
    QObject context;
    std::vector<AuthStateEvent> late;
    client->auth().onAuthStateChange(&context, [&](const AuthStateEvent& event) { late.push_back(event); });
    // The replay happens inside the call, before any events run, and brings only the latest event,
    // not the history.
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].event, AuthChangeEvent::signedIn);
    EXPECT_EQ(late[0].session->user.email, QStringLiteral("yoon@example.com"));
    await(client->auth().signOut());
    EXPECT_EQ(late.back().event, AuthChangeEvent::signedOut);
}

TEST_F(BackendAuthTest, AStoredSessionIsRestoredAtStart) {
    auto store = std::make_unique<MemoryTokenStore>();
    // Taken before the store is moved into the client, which owns it from then on; the pointer is
    // valid only as long as that client lives.
    MemoryTokenStore* storePointer = store.get();
    BackendClient first(config(), std::move(store));
    await(first.auth().signUp(QStringLiteral("kang@example.com"), QStringLiteral("password123")));
    const std::optional<QByteArray> stored = await(storePointer->load());
    ASSERT_TRUE(stored.has_value());

    // A second store filled with the saved bytes plays the part of a restart: the two clients
    // share nothing in memory, so the session must come from those bytes alone.
    auto restoredStore = std::make_unique<MemoryTokenStore>();
    await(restoredStore->save(*stored));
    BackendClient second(config(), std::move(restoredStore));
    await(second.auth().restoreSession());
    // A restored session is announced as the initial one, so listeners can tell it from a fresh
    // sign-in.
    EXPECT_EQ(second.auth().latestEvent().event, AuthChangeEvent::initialSession);
    EXPECT_EQ(second.auth().currentUser()->email, QStringLiteral("kang@example.com"));
}

TEST_F(BackendAuthTest, NoTokenCodeOrPasswordReachesAnyLogLine) {
    // Capturing starts before the client exists, so lines written during sign-in are checked too.
    test::LogCapture logs;
    backend().setConsoleLogging(true);
    auto client = newClient();
    const QUrl callback = signInThroughBrowser(client->auth().authorizeUrl(googleRequest()));
    const AuthSession session = await(client->auth().exchangeCodeForSession(codeOf(callback)));
    // Forces the error path, where requests are likely to be described in the log. The prefix
    // leaves the authentication calls untouched.
    backend().faults().inject({.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/"), .status = 500});
    backend().registerTable({.name = QStringLiteral("notes")});
    EXPECT_THROW(await(client->from(QStringLiteral("notes")).select().rows()), BackendError);
    // Produces a second pair of tokens, so those issued by a refresh are searched for as well.
    await(client->auth().refreshSession());
    const AuthSession refreshed = *client->auth().currentSession();
    await(client->auth().signOut());
    // Both outcomes are swallowed because only what gets logged about the failed attempt matters.
    await(client->auth().signInWithPassword(QStringLiteral("kim@example.com"), QStringLiteral("wrong-password-123"))
              .then([](AuthSession) {}, [](const std::exception&) {}));

    // With nothing captured, the zero counts below would prove nothing.
    ASSERT_FALSE(logs.lines().isEmpty());
    for (const QString& secret : {session.accessToken, session.refreshToken, refreshed.accessToken, refreshed.refreshToken,
                                  codeOf(callback), QStringLiteral("wrong-password-123")}) {
        EXPECT_EQ(logs.count(secret), 0) << secret.toStdString();
    }
    // The code travels in the query of the callback request, so the backend's own request log has
    // to hide it too.
    for (const auto& entry : backend().requestLog().entries()) {
        EXPECT_FALSE(entry.query.contains(codeOf(callback))) << entry.path.toStdString();
    }
}

}  // namespace
}  // namespace quillet
