#include "app/sign_in_callback_instance.h"
#include "platform/webauth/callback_handoff.h"
#include "support/await_task.h"
#include "support/log_capture.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The second start that the operating system makes with the callback
// address: it hands the address over or ends with an error, never going on
// as a second application.
TEST(SignInCallbackInstanceTest, ASecondStartHandsOverOrEndsWithAnError) {
    const QString serverName = QStringLiteral("quillet-test-") + QUuid::createUuid().toString(QUuid::Id128);
    const QStringList callback{QStringLiteral("quillet"), QStringLiteral("tallibo://auth-callback?code=abc")};
    QStringList told;
    const auto tellUser = [&](const QString& message) { told << message; };

    test::LogCapture logs;
    EXPECT_EQ(handOffSignInCallback(callback, tellUser, serverName), std::optional<int>(1));
    EXPECT_EQ(told, QStringList{signInCallbackUnreachableText()});
    EXPECT_TRUE(logs.contains(QStringLiteral("[WebAuth] Sign-in callback reached no running instance")));

    CallbackHandoff running(QStringLiteral("tallibo"), serverName);
    ASSERT_TRUE(running.listen());
    std::optional<QUrl> received;
    QObject::connect(&running, &CallbackHandoff::callbackReceived, [&](const QUrl& url) { received = url; });
    told.clear();
    EXPECT_EQ(handOffSignInCallback(callback, tellUser, serverName), std::optional<int>(0));
    EXPECT_TRUE(test::processEventsUntil([&] { return received.has_value(); }));
    EXPECT_EQ(handOffSignInCallback({QStringLiteral("quillet")}, tellUser, serverName), std::nullopt);
    EXPECT_TRUE(told.isEmpty());
}

}  // namespace
}  // namespace quillet
