/*
 * Sends raw HTTP requests to the backend run by the fixture and checks the status, the error code
 * and the data left behind. The tests go through one send helper, which adds the credentials of
 * the chosen kind of caller, waits for the reply and hands back its status and body; the body size
 * test also writes to a bare socket, to announce more than it sends. Stored rows and the
 * development sign-in switch live in the backend, so the order of steps inside a test matters.
 * Several tests seed or inspect that state directly, beside the HTTP path.
 */
#include "analytics_and_usage_backend.h"
#include "support/await_task.h"
#include "support/dev_backend_fixture.h"

#include "platform/backend/auth_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A status of 0 means no HTTP status arrived, for example because the connection dropped, so it
// can't pass for an expected code.
struct HostileAnswer {
    int status = 0;
    QByteArray body;
    Json json() const { return parseJson(body); }
};

// Credentials build up: nobody sends neither header, keyOnly sends the publishable key, and user
// sends that key plus the session's bearer token.
enum class Caller { nobody, keyOnly, user };

// Requests as an outside program would send them: any method, any bytes.
class HostileRequestsTest : public test::DevBackendFixture {
protected:
    // The sign-in here provides the session that send() reads for Caller::user. GoogleTest builds
    // a new fixture object per test, so each test signs in for itself.
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = signedInClient(QStringLiteral("probe@example.com"));
    }

    // Blocks until the reply has finished, so a test can look at the backend's rows right after it
    // returns. An empty contentType sets no such header, which the bodiless GET requests use.
    HostileAnswer send(const QByteArray& method, const QString& path, Caller caller, const QByteArray& body,
                const QByteArray& contentType = "application/json") {
        QNetworkRequest request(QUrl(backend().baseUrl() + path));
        // If redirects were followed, the caller would see the status of the page pointed at, and
        // the 302 expected from the authorize address would be lost.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setRawHeader("Prefer", "resolution=merge-duplicates");  // REST posts are upserts, as the client's
        if (caller != Caller::nobody) request.setRawHeader("apikey", backend().publishableKey().toUtf8());
        if (caller == Caller::user) {
            // The session is dereferenced unchecked, so Caller::user needs a client that is still
            // signed in. The token is read anew on each send, not kept from set-up.
            request.setRawHeader("Authorization", "Bearer " + client->auth().currentSession()->accessToken.toUtf8());
        }
        // Takes the verb as bytes, so TRACE and a DELETE with a body pass through the same path as
        // POST.
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        // The reply is passed as a parameter, not captured: a coroutine copies its parameters into
        // its own frame, while captures stay in the lambda object and end with it.
        test::awaitTask([](QNetworkReply* r) -> QCoro::Task<void> { co_await qCoro(r).waitForFinished(); }(reply));
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    // A server that no longer answers gives status 0, so this returns false then too.
    bool healthy() { return send("GET", QStringLiteral("/health"), Caller::nobody, {}, {}).status == 200; }

    std::unique_ptr<BackendClient> client;
    QNetworkAccessManager network;
};

// The brackets balance, as in nested(3) giving [[[]]], so the text is valid JSON and a refusal
// can't be put down to broken syntax.
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// An expense row with one column replaced (or added); a null `value` leaves the column out.
QByteArray expenseWith(const char* column, const Json& value) {
    Json row{{"cloud_id", "c-1"}, {"store", "Mart"}, {"amount", 1200}, {"category_id", "food"}, {"date", 1765800000000LL},
             {"updated_at", "2026-12-15T10:00:00.000Z"}};
    // What leaves a column out is the discarded value, not a JSON null. Passing nullptr keeps the
    // column and sends "cloud_id":null, so the missing key and the null key are two separate
    // cases.
    if (value.is_discarded()) row.erase(column);
    else row[column] = value;
    return dumpJson(row);
}

QByteArray manyUnknownColumns(int count) {
    // For 5000 the added keys run from extra_0 to extra_4999, beside two columns the table does
    // know.
    Json row{{"cloud_id", "c-1"}, {"amount", 1}};
    for (int i = 0; i < count; ++i) row["extra_" + std::to_string(i)] = i;
    return dumpJson(row);
}

// Each request with the status and error code the hosted backend answers
// (the code read from "code", the auth service's "error_code", storage's
// "error"), and the server still answers afterwards.
TEST_F(HostileRequestsTest, MalformedRequestsGetTheHostedRefusalsAndTheServerGoesOn) {
    // An empty code means only the status is compared, as for the TRACE probe. The name appears in
    // the failure output.
    struct Probe {
        const char* name;
        QByteArray method;
        QString path;
        Caller caller;
        QByteArray body;
        int status;
        QString code;
    };
    // 100,000 opening and as many closing brackets make 200,000 bytes, well below the 1 MiB body
    // that the next test shows being accepted, so depth is tested here and not size.
    const QByteArray deep = nested(100000);
    // Each probe expects a refusal, so none may store a row and their order is free. The deep
    // upsert without a key expects 400, not 401: the unreadable body is reported ahead of the
    // missing key. The updates name c-1, which is not stored at this point, so bad columns must be
    // refused even when no row matches.
    const Probe probes[] = {
        {"deep upsert without a key", "POST", "/rest/v1/sync_incomes", Caller::nobody, deep, 400, "PGRST102"},
        {"deep upsert", "POST", "/rest/v1/sync_incomes", Caller::user, deep, 400, "PGRST102"},
        {"deep batch", "POST", "/batch/", Caller::nobody, "{\"api_key\":\"k\",\"batch\":" + deep + "}", 400, "PGRST102"},
        {"deep procedure arguments", "POST", "/rest/v1/rpc/get_current_usage", Caller::keyOnly, "{\"p\":" + deep + "}", 400, "PGRST102"},
        {"deep sign-up", "POST", "/auth/v1/signup", Caller::keyOnly, deep, 400, "bad_json"},
        {"deep update", "PATCH", "/rest/v1/sync_incomes?cloud_id=eq.x", Caller::user, "{\"memo\":" + deep + "}", 400, "PGRST102"},
        {"sign-up cut short", "POST", "/auth/v1/signup", Caller::keyOnly, "{", 400, "bad_json"},
        {"sign-up as a list", "POST", "/auth/v1/signup", Caller::keyOnly, "[1]", 400, "bad_json"},
        {"sign-up as a text", "POST", "/auth/v1/signup", Caller::keyOnly, "\"x\"", 400, "bad_json"},
        {"sign-up without a body", "POST", "/auth/v1/signup", Caller::keyOnly, "", 400, "bad_json"},
        {"password grant cut short", "POST", "/auth/v1/token?grant_type=password", Caller::keyOnly, "{", 400, "bad_json"},
        {"password grant without a body", "POST", "/auth/v1/token?grant_type=password", Caller::keyOnly, "", 400, "bad_json"},
        {"refresh grant as a list", "POST", "/auth/v1/token?grant_type=refresh_token", Caller::keyOnly, "[1]", 400, "bad_json"},
        {"pkce grant as a text", "POST", "/auth/v1/token?grant_type=pkce", Caller::keyOnly, "\"x\"", 400, "bad_json"},
        {"storage list as a list", "POST", "/storage/v1/object/list/expense-images", Caller::user, "[1]", 400, "InvalidRequest"},
        {"storage list with a number prefix", "POST", "/storage/v1/object/list/expense-images", Caller::user, "{\"prefix\":5}", 400, "InvalidRequest"},
        {"storage delete as a text", "DELETE", "/storage/v1/object/expense-images", Caller::user, "\"x\"", 400, "InvalidRequest"},
        {"storage delete of numbers", "DELETE", "/storage/v1/object/expense-images", Caller::user, "{\"prefixes\":[1]}", 400, "InvalidRequest"},
        {"batch without a key", "POST", "/batch/", Caller::nobody, "{\"batch\":[]}", 401, "invalid_api_key"},
        {"trace", "TRACE", "/rest/v1/sync_incomes", Caller::user, "", 405, ""},
        // What the hosted tables refuse: their columns, types and required keys.
        {"empty upsert", "POST", "/rest/v1/sync_expenses", Caller::user, "{}", 400, "23502"},
        {"upsert without cloud_id", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("cloud_id", Json(Json::value_t::discarded)), 400, "23502"},
        {"cloud_id null", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("cloud_id", nullptr), 400, "23502"},
        {"cloud_id a number", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("cloud_id", 5), 400, "22P02"},
        {"cloud_id an object", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("cloud_id", Json::object()), 400, "22P02"},
        {"cloud_id a list", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("cloud_id", Json::array({"c-1"})), 400, "22P02"},
        {"amount a text", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("amount", "1200"), 400, "22P02"},
        {"updated_at unreadable", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("updated_at", "yesterday"), 400, "22P02"},
        {"updated_at past midnight", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("updated_at", "2026-12-15T25:00:00Z"), 400, "22P02"},
        {"deleted_at a number", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("deleted_at", 5), 400, "22P02"},
        {"one unknown column", "POST", "/rest/v1/sync_expenses", Caller::user, expenseWith("colour", "red"), 400, "PGRST204"},
        {"5,000 unknown columns", "POST", "/rest/v1/sync_expenses", Caller::user, manyUnknownColumns(5000), 400, "PGRST204"},
        {"one bad row of two", "POST", "/rest/v1/sync_expenses", Caller::user,
         "[" + expenseWith("cloud_id", "c-2") + "," + expenseWith("amount", "x") + "]", 400, "22P02"},
        {"update of an unknown column", "PATCH", "/rest/v1/sync_expenses?cloud_id=eq.c-1", Caller::user, "{\"colour\":\"red\"}", 400, "PGRST204"},
        {"update clearing the key", "PATCH", "/rest/v1/sync_expenses?cloud_id=eq.c-1", Caller::user, "{\"cloud_id\":null}", 400, "23502"},
        {"single record as a text owner", "POST", "/rest/v1/sync_budgets", Caller::user, "{\"user_id\":7}", 400, "22P02"},
        {"shared method of no group", "POST", "/rest/v1/sync_shared_payment_methods", Caller::user, "{\"cloud_id\":\"m-1\"}", 400, "23502"},
        {"device row with a new column", "POST", "/rest/v1/user_devices", Caller::user, "{\"device_id\":\"d\",\"push\":1}", 400, "PGRST204"},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        const HostileAnswer answer = send(probe.method, probe.path, probe.caller, probe.body);
        EXPECT_EQ(answer.status, probe.status) << answer.body.left(300).toStdString();
        if (!probe.code.isEmpty()) {
            const Json body = answer.json();
            // Stops the whole test, not just this probe, because the lookups below need an object.
            ASSERT_TRUE(body.is_object()) << answer.body.left(300).toStdString();
            // error_code wins over error, and error over code: a body with "code":400 and
            // "error_code":"bad_json" is read as bad_json.
            const Json code = body.contains("error_code") ? body["error_code"] : body.contains("error") ? body["error"] : body.value("code", Json());
            EXPECT_EQ(jsonString(code), probe.code) << answer.body.left(300).toStdString();
        }
        // Asked after each probe, so a server brought down by one is reported under that probe's
        // name.
        EXPECT_TRUE(healthy());
    }
    // Also covers the list with one bad row: its valid row c-2 must not have been stored either.
    EXPECT_TRUE(backend().rows(QStringLiteral("sync_incomes")).empty());
    EXPECT_TRUE(backend().rows(QStringLiteral("sync_expenses")).empty());

    // The row the client sends is taken, with times in any form the table reads.
    EXPECT_EQ(send("POST", QStringLiteral("/rest/v1/sync_expenses"), Caller::user, expenseWith("created_at", "2026-12-15 10:00:00")).status, 204);
    EXPECT_EQ(send("POST", QStringLiteral("/rest/v1/sync_expenses"), Caller::user, expenseWith("deleted_at", "2026-12-15T10:00:00.123456+09:00")).status, 204);
    // Both upserts carry cloud_id c-1, so the second merges into the first. The row still counts
    // although deleted_at is now set.
    EXPECT_EQ(backend().rows(QStringLiteral("sync_expenses")).size(), 1u);
}

// A body announced past the limit is refused from its headers: the server
// never waits for (or keeps) the rest.
TEST_F(HostileRequestsTest, ABodyPastTheLimitIsRefusedBeforeItIsRead) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, QUrl(backend().baseUrl()).port());
    ASSERT_TRUE(test::processEventsUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // 52,428,800 bytes are announced, but only about 64 KiB follow. A server waiting for the rest
    // would never answer, and the wait below would fail.
    const qint64 announced = 50LL * 1024 * 1024;
    const QByteArray head = "POST /batch/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(announced) + "\r\n\r\n{\"batch\":[";
    socket.write(head + QByteArray(64 * 1024, ' '));
    QByteArray received;
    // The reply may come in pieces, so it is gathered until the blank line that ends the headers.
    // Reading comes before the state check, so bytes that arrive together with the close are kept.
    ASSERT_TRUE(test::processEventsUntil([&] {
        received += socket.readAll();
        return received.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 413")) << received.left(200).toStdString();
    // Must stay ahead of the request below, which posts to the same path.
    EXPECT_EQ(backend().requestLog().count("POST", QStringLiteral("/batch/")), 0);
    EXPECT_TRUE(healthy());

    // Just under the limit is read and answered by the service itself.
    const HostileAnswer within = send("POST", QStringLiteral("/batch/"), Caller::nobody,
                               "{\"batch\":[],\"pad\":\"" + QByteArray(1024 * 1024, 'x') + "\"}");
    // 401 is the answer to a batch without a key, and the key is looked for in the body, so this
    // body got past the size check.
    EXPECT_EQ(within.status, 401);
}

TEST_F(HostileRequestsTest, TheDevelopmentSignInIsOffUnlessAskedFor) {
    // The same request is sent before and after the switch, so the change from 400 to 302 can only
    // come from the switch. The return address is percent-encoded to survive as a single query
    // value.
    const auto authorizeStatus = [&] {
        const QString address = QStringLiteral("/auth/v1/authorize?provider=google&redirect_to=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(backend().baseUrl() + QStringLiteral("/functions/v1/desktop-oauth-callback"))) +
                                QStringLiteral("&code_challenge=abc&code_challenge_method=s256");
        return send("GET", address, Caller::nobody, {}, {}).status;
    };
    EXPECT_EQ(authorizeStatus(), 400);
    EXPECT_EQ(send("GET", QStringLiteral("/auth/v1/dev/sign-in?attempt=x"), Caller::nobody, {}, {}).status, 404);
    EXPECT_EQ(send("GET", QStringLiteral("/dev/pairing"), Caller::nobody, {}, {}).status, 404);
    // Takes effect on the running server; the requests before it need the switch still off.
    backend().setDevelopmentSignIn(true);
    EXPECT_EQ(authorizeStatus(), 302);
    EXPECT_EQ(send("GET", QStringLiteral("/dev/pairing"), Caller::nobody, {}, {}).status, 200);
}

// An ended session stays ended, and a running one is extended by at most a
// session length; the desktop's own end and extension still work.
TEST_F(HostileRequestsTest, DesktopSessionsChangeOnlyTheWaysTheDesktopChangesThem) {
    const QString userId = userIdOf(*client);
    const qint64 now = backend().nowMs();
    // Writes UTC text with milliseconds. The extension check below compares stored text with this
    // exact form, not just the same instant.
    const auto at = [](qint64 ms) { return toStd(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)); };
    // Both rows are written straight into the backend, not through PATCH. One session is inactive
    // and expired a second ago; the other is active with ten minutes left.
    Json ended = backend().writeRow(QStringLiteral("desktop_sessions"), Json{{"user_id", toStd(userId)}, {"device_id", "pc-old"},
                                                                            {"is_active", false}, {"expires_at", at(now - 1000)}});
    backend().writeRow(QStringLiteral("desktop_sessions"), Json{{"user_id", toStd(userId)}, {"device_id", "pc-1"},
                                                                {"is_active", true}, {"expires_at", at(now + 600000)}});
    const auto patch = [&](const QString& device, const Json& values) {
        return send("PATCH", QStringLiteral("/rest/v1/desktop_sessions?device_id=eq.") + device, Caller::user, dumpJson(values)).status;
    };
    // Gives a null value if no row matches; its is_active then equals neither true nor false, so
    // the checks fail rather than pass by accident.
    const auto sessionOf = [&](const QString& device) {
        for (const Json& row : backend().rows(QStringLiteral("desktop_sessions")))
            if (jsonString(row["device_id"]) == device) return row;
        return Json();
    };
    // Revived to a far date: matches nothing it may change.
    patch(QStringLiteral("pc-old"), Json{{"is_active", true}, {"expires_at", "2099-01-01T00:00:00.000Z"}});
    // The stored row decides here; the status of the PATCH is not checked.
    EXPECT_EQ(sessionOf(QStringLiteral("pc-old"))["is_active"], false);
    EXPECT_EQ(patch(QStringLiteral("pc-1"), Json{{"expires_at", "2099-01-01T00:00:00.000Z"}}), 403);
    EXPECT_EQ(patch(QStringLiteral("pc-1"), Json{{"expires_at", "soon"}}), 400);  // no time the column reads
    EXPECT_EQ(patch(QStringLiteral("pc-1"), Json{{"device_id", "pc-2"}}), 403);
    // 1,800,000 ms is thirty minutes from now, past the ten minutes the row had left, so this is a
    // real extension that is accepted.
    EXPECT_EQ(patch(QStringLiteral("pc-1"), Json{{"expires_at", at(now + 1800 * 1000)}}), 204);
    EXPECT_EQ(jsonString(sessionOf(QStringLiteral("pc-1"))["expires_at"]), QString::fromStdString(at(now + 1800 * 1000)));
    // Ending comes last, since the extension above needs a running session.
    EXPECT_EQ(patch(QStringLiteral("pc-1"), Json{{"is_active", false}}), 204);
    EXPECT_EQ(sessionOf(QStringLiteral("pc-1"))["is_active"], false);
    (void)ended;
}

TEST_F(HostileRequestsTest, TheAnalyticsBatchEndpointKeepsOnlyBatchesThatNameAProjectKey) {
    struct Probe {
        const char* name;
        Caller caller;
        QByteArray body;
        int status;
    };
    // The key counts only as a non-blank string at the top level of the body. One inside an event,
    // or in the apikey header, still gives 401.
    const Probe probes[] = {
        {"no key", Caller::nobody, "{\"batch\":[{\"event\":\"e\"}]}", 401},
        {"an empty key", Caller::nobody, "{\"api_key\":\"\",\"batch\":[]}", 401},
        {"a blank key", Caller::nobody, "{\"api_key\":\"  \",\"batch\":[]}", 401},
        {"a null key", Caller::nobody, "{\"api_key\":null,\"batch\":[]}", 401},
        {"a number for a key", Caller::nobody, "{\"api_key\":5,\"batch\":[]}", 401},
        {"a list of events only", Caller::nobody, "[{\"event\":\"e\",\"api_key\":\"phc_k\"}]", 401},
        {"the backend's key in a header only", Caller::keyOnly, "{\"batch\":[]}", 401},
        {"an empty body", Caller::nobody, "", 401},
        {"a keyed batch", Caller::nobody, "{\"api_key\":\"phc_k\",\"batch\":[{\"event\":\"e\"}]}", 200},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(send("POST", QStringLiteral("/batch/"), probe.caller, probe.body).status, probe.status);
    }
    const std::vector<Json> kept = devbackend::receivedAnalyticsBatches(backend());
    // Stops the test if nothing was kept, since front() on an empty vector is undefined. One batch
    // from nine requests shows the refused ones left nothing behind.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(jsonString(kept.front()["api_key"]), "phc_k");
}

}  // namespace
}  // namespace quillet
