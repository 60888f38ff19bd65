/*
 * Checks that a sign-in opens its page in the browser and then waits for the address that comes
 * back through a CallbackHandoff. The fixture sends http pages to a recorder and listens under a
 * server name of its own, to which handBack() forwards as a second process would. A test starts
 * the waiting coroutine first, then hands back an address or cancels, and runs the event loop
 * until the outcome arrives.
 */
#include "support/await_task.h"

#include "platform/webauth/callback_handoff.h"
#include "platform/webauth/system_browser_authenticator.h"

#include <QDesktopServices>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Stands in for the system browser: records the page it was asked to open.
class FakeBrowser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class SystemBrowserAuthenticatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt calls the handler by its name, so open must remain a slot. Only http is redirected; a
        // page with another scheme would not reach the recorder.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        ASSERT_TRUE(handoff.listen());
    }
    // The handler is registered for the whole process while browser goes away with the fixture, so
    // it must be removed.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    // What a second instance started by the operating system does.
    bool handBack(const QString& address) {
        return CallbackHandoff::forwardToRunningInstance({QStringLiteral("quillet"), address}, QStringLiteral("tallibo"), serverName);
    }

    FakeBrowser browser;
    QString serverName = QStringLiteral("quillet-test-") + QUuid::createUuid().toString(QUuid::Id128);
    // Uses serverName, so it must stay declared after it: members are initialised in declaration
    // order.
    CallbackHandoff handoff{QStringLiteral("tallibo"), serverName};
};

TEST_F(SystemBrowserAuthenticatorTest, TheFirstCallbackOfTheSchemeReachesTheWaitingSignIn) {
    SystemBrowserAuthenticator authenticator(&handoff);
    // Nothing waits yet: this one is dropped.
    ASSERT_TRUE(handBack(QStringLiteral("tallibo://auth-callback?code=stale")));
    // The condition is never true, so the loop runs for the whole time limit and the stale address
    // can arrive while nobody waits.
    test::processEventsUntil([] { return false; }, 200);

    std::optional<QUrl> result;
    auto waiting = [&]() -> QCoro::Task<> {
        result = co_await authenticator.authenticate(QUrl(QStringLiteral("http://127.0.0.1:1/auth/v1/authorize")), QStringLiteral("tallibo"));
    }();
    // The coroutine runs at once up to its wait, so the page is requested before the event loop
    // turns.
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_FALSE(handBack(QStringLiteral("https://example.com/not-ours")));  // another scheme is not handed over
    ASSERT_TRUE(handBack(QStringLiteral("tallibo://auth-callback?code=fresh")));
    ASSERT_TRUE(handBack(QStringLiteral("tallibo://auth-callback?code=second")));
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->query(), QStringLiteral("code=fresh"));
}

TEST_F(SystemBrowserAuthenticatorTest, CancellingFailsTheWait) {
    SystemBrowserAuthenticator authenticator(&handoff);
    bool cancelled = false;
    auto waiting = [&]() -> QCoro::Task<> {
        try {
            co_await authenticator.authenticate(QUrl(QStringLiteral("http://127.0.0.1:1/")), QStringLiteral("tallibo"));
        } catch (const WebAuthCancelledError&) {
            cancelled = true;
        }
    }();
    authenticator.cancel();
    EXPECT_TRUE(test::processEventsUntil([&] { return cancelled; }));
    EXPECT_FALSE(authenticator.isWaiting());
}

}  // namespace
}  // namespace quillet

#include "system_browser_authenticator_test.moc"
