/*
 * Exercises the pairing of a desktop with an account on the development backend. A signed-in
 * client obtains a code through generate_pairing_code, which is then approved by a simulated phone
 * or by a form posted to /dev/pairing, and a successful approval leaves one desktop_sessions row.
 * The tests let the wrong callers try before the owner, because a code can be approved only once.
 */
#include "support/dev_backend_fixture.h"
#include "support/phone_pairing.h"

#include "desktop_session_backend.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::DesktopSessionBackend;

class DesktopSessionBackendTest : public test::DevBackendFixture {
protected:
    Json generate(BackendClient& client, const QString& forUser, const QString& device = QStringLiteral("pc-1")) {
        return await(client.rpc(QStringLiteral("generate_pairing_code"),
                                Json{{"p_device_id", toStd(device)}, {"p_user_id", toStd(forUser)}}))[0];
    }
    static QString codeOf(const Json& row) { return jsonString(row["out_code"]); }
    // Joins code, message and details into one string, so a test can match the code with
    // startsWith and look for a constraint name with contains. A call that succeeds yields "no
    // error", which begins with none of the expected codes.
    static QString errorCodeOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const BackendError& error) {
            return error.code() + QLatin1Char(' ') + error.message() + QLatin1Char(' ') + error.details();
        }
        return QStringLiteral("no error");
    }
};

TEST_F(DesktopSessionBackendTest, OnlyTheCodesOwnerReadsAndApprovesIt) {
    auto kim = signedInClient(QStringLiteral("kim@example.com"));
    auto lee = signedInClient(QStringLiteral("lee@example.com"));
    // The id is read while kim still holds the client. Both clients are moved into a
    // PhoneSimulator in this test and are from then on reached through its client().
    const QString kimId = userIdOf(*kim);
    test::PhoneSimulator leesPhone(std::move(lee));

    // Nobody asks for a code in another's name.
    EXPECT_TRUE(errorCodeOf([&] { generate(leesPhone.client(), kimId); }).startsWith(QStringLiteral("42501")));

    const Json code = generate(*kim, kimId);
    EXPECT_EQ(jsonString(code["out_code"]).size(), 6);
    const auto statusAs = [&](BackendClient& client) {
        return await(client.from(QStringLiteral("pairing_codes")).select(QStringLiteral("status")).eq(QStringLiteral("code"), code["out_code"]).rows());
    };
    EXPECT_EQ(statusAs(*kim).size(), 1u);
    // A stranger's read is not refused with an error; the row is simply missing from the answer.
    EXPECT_TRUE(statusAs(leesPhone.client()).empty());
    // Codes are the procedures' to write.
    try {
        await(kim->from(QStringLiteral("pairing_codes")).update(Json{{"status", "approved"}}).eq(QStringLiteral("code"), code["out_code"]).execute());
    } catch (const BackendError&) {
        // Refused or matched nothing: either way the code still waits.
    }
    // Reads the stored row from the backend itself, so the check holds whether the update above
    // threw or quietly matched nothing.
    EXPECT_EQ(jsonString(backend().rows(QStringLiteral("pairing_codes")).front()["status"]), QStringLiteral("pending"));

    // Lee has to try while the code is still pending. After Kim's approval the refusal could come
    // from the code being used up, which is answered with P0001.
    EXPECT_TRUE(errorCodeOf([&] { await(test::approvePairingCode(leesPhone, codeOf(code))); }).startsWith(QStringLiteral("42501")));
    EXPECT_TRUE(backend().rows(QStringLiteral("desktop_sessions")).empty());

    test::PhoneSimulator kimsPhone(std::move(kim));
    await(test::approvePairingCode(kimsPhone, codeOf(code)));
    const std::vector<Json> sessions = backend().rows(QStringLiteral("desktop_sessions"));
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(jsonString(sessions[0]["user_id"]), kimId);
    EXPECT_EQ(jsonString(sessions[0]["device_id"]), QStringLiteral("pc-1"));
    EXPECT_TRUE(sessions[0]["is_active"].get<bool>());
    // A code is approved once.
    EXPECT_TRUE(errorCodeOf([&] { await(test::approvePairingCode(kimsPhone, codeOf(code))); }).startsWith(QStringLiteral("P0001")));
    // Sessions are made by approvals, not by clients.
    EXPECT_TRUE(errorCodeOf([&] {
                    // The row names Kim's own account, so the refusal is about clients writing to
                    // this table, not about whose session it is.
                    await(kimsPhone.client().from(QStringLiteral("desktop_sessions"))
                              .insert(Json{{"user_id", toStd(kimId)}, {"device_id", "pc-2"}, {"expires_at", "2099-01-01T00:00:00Z"}})
                              .execute());
                }).startsWith(QStringLiteral("42501")));
}

TEST_F(DesktopSessionBackendTest, AMergedAccountGetsTheForeignKeyAnswer) {
    auto kim = signedInClient(QStringLiteral("kim@example.com"));
    DesktopSessionBackend::of(backend()).markAccountMerged(userIdOf(*kim));
    // The client is still signed in and asks in its own name, so this is not the 42501 refusal of
    // a stranger; the request fails on the reference to the merged account.
    const QString answer = errorCodeOf([&] { generate(*kim, userIdOf(*kim)); });
    EXPECT_TRUE(answer.startsWith(QStringLiteral("23503"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("pairing_codes_user_id_fkey")));
}

TEST_F(DesktopSessionBackendTest, APersonApprovesACodeOnThePairingPage) {
    backend().setDevelopmentSignIn(true);
    auto kim = signedInClient(QStringLiteral("kim@example.com"));
    // Lee's client is dropped at once; the account only has to exist without owning the code.
    signedInClient(QStringLiteral("lee@example.com"));
    // In the forms below arg() fills the lowest-numbered markers first, so %1 and %2 take the code
    // while %40, the encoded at sign, stays as it is.
    const QString code = codeOf(generate(*kim, userIdOf(*kim)));
    QNetworkAccessManager browser;
    const auto post = [&](const QByteArray& form) {
        QNetworkRequest request(QUrl(backend().baseUrl() + QStringLiteral("/dev/pairing")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = browser.post(request, form);
        // The reply is passed as a parameter, so the coroutine frame keeps its own copy of the
        // pointer and does not depend on the lambda object.
        test::awaitTask([](QNetworkReply* r) -> QCoro::Task<void> { co_await qCoro(r).waitForFinished(); }(reply));
        // The deletion waits until control returns to the event loop, so the status and body can
        // still be read on the next line.
        reply->deleteLater();
        return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(reply->readAll())};
    };
    const auto [refused, page] = post("code=%3Cb%3E000000");
    EXPECT_EQ(refused, 400);
    EXPECT_TRUE(page.contains(QStringLiteral("Not approved")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>000000")));  // what was typed is escaped

    // Only in the name of the code's own account.
    const auto [strangers, strangersPage] = post(QStringLiteral("code=%1&email=lee%40example.com").arg(code).toUtf8());
    EXPECT_EQ(strangers, 400);
    EXPECT_TRUE(strangersPage.contains(QStringLiteral("another account")));
    EXPECT_EQ(post(QStringLiteral("code=%1").arg(code).toUtf8()).first, 400);
    // The refusals must neither create a session nor use up the code, since the approval below
    // needs it still pending.
    EXPECT_TRUE(backend().rows(QStringLiteral("desktop_sessions")).empty());

    // The code as the desktop shows it, grouped "123 456".
    const auto [approved, done] = post(QStringLiteral("code=%1+%2&email=kim%40example.com").arg(code.left(3), code.mid(3)).toUtf8());
    // For a code 123456 the form above carries 123+456, and the plus decodes to the space.
    EXPECT_EQ(approved, 200);
    EXPECT_TRUE(done.contains(QStringLiteral("Approved")));
    ASSERT_EQ(backend().rows(QStringLiteral("desktop_sessions")).size(), 1u);
    EXPECT_EQ(jsonString(backend().rows(QStringLiteral("pairing_codes")).front()["status"]), QStringLiteral("approved"));
}

}  // namespace
}  // namespace quillet
