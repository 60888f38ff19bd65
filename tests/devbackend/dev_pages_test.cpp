/*
 * Drives the development backend's browser pages over HTTP and checks both the answers and the
 * rows they leave behind. The page tests go through fetch, which returns each answer with its
 * redirect unfollowed, so a test can walk a sign-in hop by hop, while DevPagesTest turns
 * development sign-in on before each test. The persistence test leaves the fixture's backend alone
 * and opens two of its own, one after the other, on the same database file.
 */
#include "support/await_task.h"
#include "support/dev_backend_fixture.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include "auth_service.h"
#include "shared_ledger_groups.h"

#include "platform/backend/auth_client.h"
#include "platform/webauth/redirect_following_authenticator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A reply that brought no HTTP status leaves status at 0, since an invalid attribute converts to
// 0. location holds the header's bytes still percent-encoded, so callers read it with
// QUrl::fromEncoded; it is empty when the answer is not a redirect.
struct Answer {
    int status = 0;
    QByteArray location;
    QString body;
};

// A null form, the default, sends a GET; anything else is posted, even an empty but non-null
// array. url and form are taken by value so that the coroutine owns them across its suspension,
// while network is a reference and has to outlive the await.
QCoro::Task<Answer> fetch(QNetworkAccessManager& network, QUrl url, QByteArray form = {}) {
    QNetworkRequest request(url);
    // Qt 6 follows redirects by default. That would hide the 302 answers the tests assert, and the
    // last hop leads to an app scheme that is no HTTP address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply;
    if (form.isNull()) {
        reply = network.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        reply = network.post(request, form);
    }
    co_await qCoro(reply).waitForFinished();
    // deleteLater only takes effect once control is back in the event loop, and nothing suspends
    // after this point, so the reply can still be read in the next statement.
    reply->deleteLater();
    co_return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->rawHeader("Location"),
                     QString::fromUtf8(reply->readAll())};
}

class DevPagesTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        backend().setDevelopmentSignIn(true);
    }
};

TEST_F(DevPagesTest, APersonSignsInThroughTheSignInPageAndReachesTheAppScheme) {
    auto client = newClient();
    QNetworkAccessManager browser;
    const QUrl authorize = client->auth().authorizeUrl({QStringLiteral("kakao"),
                                                        backend().baseUrl() + QStringLiteral("/functions/v1/desktop-oauth-callback"),
                                                        QStringLiteral("account_email"), {}});
    const Answer toPage = await(fetch(browser, authorize));
    ASSERT_EQ(toPage.status, 302);
    // The Location may be relative, so it is resolved against the backend's address; an absolute
    // one passes through unchanged.
    const QUrl pageUrl = QUrl(backend().baseUrl()).resolved(QUrl::fromEncoded(toPage.location));
    const Answer page = await(fetch(browser, pageUrl));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains(QStringLiteral("<form method=\"post\" action=\"/auth/v1/dev/sign-in\">")));
    EXPECT_TRUE(page.body.contains(QStringLiteral("kakao")));

    // The attempt travels in the page's query. Posting it with an email does what submitting the
    // page's form would do.
    const QString attempt = QUrlQuery(pageUrl).queryItemValue(QStringLiteral("attempt"));
    const Answer submitted = await(fetch(browser, QUrl(backend().baseUrl() + QStringLiteral("/auth/v1/dev/sign-in")),
                                         "attempt=" + QUrl::toPercentEncoding(attempt) + "&email=" + QUrl::toPercentEncoding(QStringLiteral("person@example.com"))));
    ASSERT_EQ(submitted.status, 302);
    const Answer callback = await(fetch(browser, QUrl::fromEncoded(submitted.location)));
    ASSERT_EQ(callback.status, 302);
    // This last address is only parsed, never fetched: the code in its query is what the app would
    // receive, and the client that built the authorize address exchanges it.
    const QUrl appAddress = QUrl::fromEncoded(callback.location);
    EXPECT_EQ(appAddress.scheme(), QStringLiteral("tallibo"));
    await(client->auth().exchangeCodeForSession(QUrlQuery(appAddress).queryItemValue(QStringLiteral("code"))));
    EXPECT_EQ(client->auth().currentUser()->email, QStringLiteral("person@example.com"));

    // The attempt is used up.
    EXPECT_EQ(await(fetch(browser, pageUrl)).status, 400);
}

TEST_F(DevPagesTest, ThePairingPageAndTheIndexAnswer) {
    QNetworkAccessManager browser;
    const Answer pairing = await(fetch(browser, QUrl(backend().baseUrl() + QStringLiteral("/dev/pairing"))));
    EXPECT_EQ(pairing.status, 200);
    EXPECT_TRUE(pairing.body.contains(QStringLiteral("Approve a desktop")));
    EXPECT_EQ(await(fetch(browser, QUrl(backend().baseUrl() + QStringLiteral("/")))).status, 200);
    // A feature replaces the page by registering its own.
    backend().registerPage({QStringLiteral("/dev/pairing"), [](const devbackend::DevRequest&) {
                                return devbackend::DevReply::html(200, QStringLiteral("real pairing page"));
                            }});
    EXPECT_EQ(await(fetch(browser, QUrl(backend().baseUrl() + QStringLiteral("/dev/pairing")))).body, QStringLiteral("real pairing page"));
}

TEST_F(DevPagesTest, DataInAFileOutlivesTheBackend) {
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("backend.db"));
    {
        // The inner scope destroys the first backend before the second opens the same file. The
        // second registers the table again, and then holds one row from each backend, two in all.
        devbackend::DevBackend first(file);
        first.registerTable({.name = QStringLiteral("notes"), .syncVersioned = true});
        EXPECT_FALSE(first.createUser(QStringLiteral("keep@example.com"), QStringLiteral("password123")).isEmpty());
        first.writeRow(QStringLiteral("notes"), Json{{"user_id", "u"}});
    }
    devbackend::DevBackend second(file);
    second.registerTable({.name = QStringLiteral("notes"), .syncVersioned = true});
    EXPECT_FALSE(second.auth().userIdForEmail(QStringLiteral("keep@example.com")).isEmpty());
    const Json again = second.writeRow(QStringLiteral("notes"), Json{{"user_id", "u"}});
    EXPECT_EQ(second.rows(QStringLiteral("notes")).size(), 2u);
    EXPECT_EQ(again["sync_version"], 2);  // the counter survives too
}

TEST_F(DevPagesTest, TheSharedLedgerPageGivesTheDemoAccountOneSharedLedger) {
    QNetworkAccessManager browser;
    const QUrl page(backend().baseUrl() + QStringLiteral("/dev/shared-ledgers"));
    ASSERT_EQ(await(fetch(browser, page)).status, 200);
    EXPECT_EQ(await(fetch(browser, page)).status, 200);  // a second visit adds nothing
    const QString demo = backend().auth().userIdForEmail(devbackend::AuthService::demoEmail());
    const QString partner = backend().auth().userIdForEmail(QStringLiteral("partner@quillet.dev"));
    // Counted after two visits, so exactly one group, four expenses and two incomes also show that
    // the second visit did not seed again.
    const auto groups = backend().rows(QStringLiteral("shared_groups"));
    ASSERT_EQ(groups.size(), 1u);
    const QString group = jsonString(groups.at(0).value("id", Json()));
    EXPECT_EQ(devbackend::SharedLedgerGroups::of(backend()).activeRole(group, demo), "member");
    EXPECT_EQ(devbackend::SharedLedgerGroups::of(backend()).activeRole(group, partner), "owner");
    EXPECT_EQ(backend().rows(QStringLiteral("sync_shared_expenses")).size(), 4u);
    EXPECT_EQ(backend().rows(QStringLiteral("sync_shared_incomes")).size(), 2u);
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_expenses")))
        EXPECT_EQ(jsonString(row.value("created_by_user_id", Json())), partner);
}

TEST_F(DevPagesTest, TheAppContentPagePublishesANoticeABannerAndAPopup) {
    QNetworkAccessManager browser;
    ASSERT_EQ(await(fetch(browser, QUrl(backend().baseUrl() + QStringLiteral("/dev/app-content")))).status, 200);
    const std::unique_ptr<BackendClient> desktop = newClient();
    const auto slugs = [&](const char* surface) {
        const Json answer = await(desktop->rpc(QStringLiteral("get_app_content_v1"),
                                               Json{{"p_surface", surface}, {"p_locale", "ko-KR"}, {"p_platform", "windows"}, {"p_app_version", "1.0.0"},
                                                    {"p_capabilities", {"dashboard_banner_v1", "kind:event_v1", "kind:notice_v1", "kind:update_v1",
                                                                        "notice_board_v1", "startup_popup_v1"}},
                                                    {"p_limit", 50}, {"p_cursor", nullptr}}));
        QStringList found;
        // Keeps the first two dash-separated parts of each slug, so demo-notice-7 would become
        // demo-notice and whatever follows does not matter to the comparison.
        for (const Json& item : answer["items"]) found.append(jsonString(item["slug"]).section(QLatin1Char('-'), 0, 1));
        return found;
    };
    // The board lists all three posts, while each of the other two surfaces lists only its own.
    EXPECT_EQ(slugs("board"), QStringList({"demo-notice", "demo-banner", "demo-popup"}));
    EXPECT_EQ(slugs("dashboard_banner"), QStringList({"demo-banner"}));
    EXPECT_EQ(slugs("startup_popup"), QStringList({"demo-popup"}));
}

}  // namespace
}  // namespace quillet
