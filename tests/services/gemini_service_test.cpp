/*
 * Runs the AI service against an in-process development backend and checks both sides of it: the
 * request bodies that reach the proxy, and what the service makes of the replies. A test first
 * queues a reply, an error or a held answer on the proxy, then starts a service call and pumps the
 * event loop until the call's task ends. Recorders passed in through the ports keep the analytics
 * events and the usage total, so a test can tell a sent, retried or counted call from one that was
 * not. Retry and time-out tests move a fake clock by hand instead of waiting, and must let the
 * service reach its wait before they advance it.
 */
#include "support/dev_backend_fixture.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

#include "gemini_proxy_backend.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/fake_clock.h"
#include "services/ai_service_ports.h"
#include "services/gemini_exceptions.h"
#include "services/gemini_service.h"

#include <QFile>

using namespace quillet;
using namespace quillet::test;
using devbackend::GeminiProxyBackend;

namespace {

// Turns each analytics call into one line of text, so that a test can compare type, flags and
// figures in a single check. Booleans are written as 0 or 1: a single image gives "ai_api_call
// payment_vision 0 1".
struct RecordingAnalytics : AiAnalytics {
    QStringList events;
    void logAiApiCall(const QString& type, bool isBatch, int count) override {
        events << QStringLiteral("ai_api_call %1 %2 %3").arg(type).arg(isBatch).arg(count);
    }
    void logAiParseResult(const QString& type, int processed, int rateLimited, int success, int fail) override {
        events << QStringLiteral("ai_parse_result %1 %2 %3 %4 %5").arg(type).arg(processed).arg(rateLimited).arg(success).arg(fail);
    }
    void logAiRateLimitHit(const QString& limitType, int dc, int dl, int mc, int ml) override {
        events << QStringLiteral("ai_rate_limit_hit %1 %2/%3 %4/%5").arg(limitType).arg(dc).arg(dl).arg(mc).arg(ml);
    }
    void logEdgeFunction503Retry(int attempt, bool succeeded) override {
        events << QStringLiteral("edge_function_503_retry %1 %2").arg(attempt).arg(succeeded);
    }
    // Counts by prefix, so the caller picks how exact the match is: "edge_function_503_retry"
    // takes in all attempts, "edge_function_503_retry 3 1" just a third attempt that succeeded.
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& event : events) n += event.startsWith(prefix);
        return n;
    }
};

// Adds up the amounts instead of counting the calls, so a batch of four and four single images
// give the same total.
struct RecordingUsage : AiUsageCounter {
    int total = 0;
    void incrementLocalUsage(int count) override { total += count; }
};

// Wires a real service to the development backend, with fixed answers for the device, the
// categories and the payment methods. Those fixed values are the ones the request tests look for
// in the bodies.
class GeminiServiceTest : public DevBackendFixture {
protected:
    // The base set-up has to come first, because the proxy is looked up in the backend that the
    // base class provides.
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = signedInClient(QStringLiteral("ai@example.com"));
        proxy = &GeminiProxyBackend::of(backend());
        GeminiServicePorts ports;
        // A plain pointer: the fixture keeps ownership of the client, which must outlive the
        // service.
        ports.backend = client.get();
        ports.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        ports.categoryNames = []() -> QCoro::Task<QStringList> {
            co_return QStringList{QStringLiteral("식비"), QStringLiteral("카페"), QStringLiteral("기타")};
        };
        // An explicit copy: GCC 12 moves from a member named in a lambda's co_return.
        ports.activePaymentMethods = [this]() -> QCoro::Task<QList<PaymentMethodEntity>> { co_return QList<PaymentMethodEntity>(methods); };
        // Both recorders are shared with the service, so the test reads the same objects the
        // service writes to.
        ports.analytics = analytics;
        ports.usageCounter = usage;
        // The "ko" given here comes back as the "locale" of the request bodies.
        service = std::make_unique<GeminiService>(QStringLiteral("ko"), ports);
    }

    // The content need not be a real picture, since the service picks the MIME type from the file
    // name and sends the bytes as Base64. The file is closed when the function returns, so the
    // bytes are on disk before the service reads them. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    QString writeImage(const QString& name, const QByteArray& bytes = "fake image bytes") {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs a task while a fake clock stands still; fails if it needed a timer.
    template <typename T>
    T run(QCoro::Task<T> task) {
        auto probe = startTask(std::move(task));
        EXPECT_TRUE(processEventsUntil([&] { return probe->done; }));
        // An exception from the task is thrown again in the caller, which lets tests put run()
        // inside EXPECT_THROW or a try block as if the call were synchronous.
        if (probe->error) std::rethrow_exception(probe->error);
        // A task without a result has no value to move out, so this step is compiled just for the
        // other types.
        if constexpr (!std::is_void_v<T>) return std::move(*probe->value);
    }

    // Declared before the service and therefore destroyed after it, as the service's ports hold a
    // bare pointer to it.
    std::unique_ptr<BackendClient> client;
    GeminiProxyBackend* proxy = nullptr;
    // The port's lambda reads this list on each call and does not freeze it at set-up, so a test
    // can change it between two requests. The alias takes part both in the request text and in
    // matching a reply to "pm-1".
    QList<PaymentMethodEntity> methods{{.id = QStringLiteral("pm-1"), .name = QStringLiteral("신한카드"), .aliases = {QStringLiteral("Shinhan")}}};
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingUsage> usage = std::make_shared<RecordingUsage>();
    std::unique_ptr<GeminiService> service;
    TempDir dir;
};

// A spent monthly allowance (30 of 30) with a daily one still open (1 of 2). As is_daily_exceeded
// is false, the service has to report the hit as "monthly" and not as "daily".
Json rateLimitBody() {
    return Json{{"rate_limit", Json{{"is_daily_exceeded", false}, {"daily_count", 1}, {"daily_limit", 2},
                                    {"monthly_count", 30}, {"monthly_limit", 30}}}};
}

}  // namespace

// Makes five calls of different kinds and then reads the bodies the proxy recorded. No reply is
// queued, so the backend's own answers serve, and their content does not matter here.
TEST_F(GeminiServiceTest, RequestBodiesCarryTheirKeysInOrder) {
    run(service->parsePaymentImage(writeImage(QStringLiteral("receipt.PNG"), "PNGDATA")));
    run(service->parsePaymentTextBatch({{QStringLiteral("a"), QStringLiteral("스타벅스 4,500원")}}));
    run(service->requestAiReport(QStringLiteral("report payload")));
    run(service->requestImportRecipe({QStringLiteral("식비")}, QStringLiteral("date,amount")));
    // Emptied just before the last call, so that requests[4] alone shows a body without payment
    // methods.
    methods.clear();
    run(service->parseNotificationTextBatch({{QStringLiteral("n1"), QStringLiteral("승인 12,000원")}}));

    // The index of a request is the position of its call above: 0 image, 1 text batch, 2 report, 3
    // recipe, 4 notification batch.
    const auto& requests = proxy->requests();
    ASSERT_EQ(requests.size(), 5u);
    // Joins the keys in the order the body holds them, so a key that moved fails the check just
    // like one that is missing or extra.
    auto keysOf = [](const Json& body) {
        QStringList keys;
        for (const auto& [key, value] : body.items()) keys << QString::fromStdString(key);
        return keys.join(QLatin1Char(','));
    };
    EXPECT_EQ(keysOf(requests[0]), "type,text,image,mimeType,categories,paymentMethods,deviceId,timezoneOffset,locale");
    EXPECT_EQ(requests[0]["type"], "payment_vision");
    // An image request still carries "text", as an empty string.
    EXPECT_EQ(requests[0]["text"], "");
    EXPECT_EQ(requests[0]["image"], QByteArray("PNGDATA").toBase64().toStdString());
    // The file is called "receipt.PNG": the upper-case suffix must not lead to the JPEG fallback.
    EXPECT_EQ(requests[0]["mimeType"], "image/png");
    // A payment method is sent as its name followed by the alias in brackets, which gives the
    // model both spellings to answer with.
    EXPECT_EQ(requests[0]["paymentMethods"], Json::array({"신한카드 (Shinhan)"}));
    EXPECT_EQ(requests[0]["deviceId"], "device-1");
    // Whole hours ahead of UTC, so this check needs the test to run in a zone such as Asia/Seoul.
    EXPECT_EQ(requests[0]["timezoneOffset"], 9);
    EXPECT_EQ(requests[0]["locale"], "ko");

    EXPECT_EQ(keysOf(requests[1]), "type,items,categories,paymentMethods,deviceId,timezoneOffset,locale");
    EXPECT_EQ(requests[1]["items"], Json::array({Json{{"id", "a"}, {"text", "스타벅스 4,500원"}}}));
    EXPECT_EQ(keysOf(requests[2]), "type,text,categories,deviceId,timezoneOffset,locale");
    EXPECT_EQ(requests[2]["type"], "ai_report");
    // A report has no categories to offer and sends the single entry "-", not the three names that
    // the categories port would give.
    EXPECT_EQ(requests[2]["categories"], Json::array({"-"}));
    EXPECT_EQ(keysOf(requests[3]), "type,text,categories,deviceId,timezoneOffset,locale");
    // The recipe sends the categories passed to the call, here one, and not the port's list.
    EXPECT_EQ(requests[3]["categories"], Json::array({"식비"}));
    // No payment methods: the key is left out.
    EXPECT_EQ(keysOf(requests[4]), "type,items,categories,deviceId,timezoneOffset,locale");
    EXPECT_EQ(requests[4]["type"], "notification_parse");
}

// These two helpers are static, so no backend or signed-in client is needed. The MIME type follows
// the last suffix in any letter case: "a.tar.Gif" is a GIF. Unlisted suffixes such as "heic", and
// names without a suffix, fall back to JPEG.
TEST(GeminiServiceStaticTest, MimeTypesAndOffsets) {
    const std::pair<const char*, const char*> mimeCases[] = {
        {"a.png", "image/png"},   {"a.PNG", "image/png"},   {"a.webp", "image/webp"}, {"a.gif", "image/gif"},
        {"a.bmp", "image/bmp"},   {"a.jpg", "image/jpeg"},  {"a.heic", "image/jpeg"}, {"receipt", "image/jpeg"},
        {"a.tar.Gif", "image/gif"},
    };
    for (const auto& [name, mime] : mimeCases) EXPECT_EQ(GeminiService::imageMimeType(QString::fromLatin1(name)), mime) << name;

    // Part hours are cut off towards zero: Kolkata at +5:30 gives 5, and St. John's at -3:30 gives
    // -3, where rounding down would give -4.
    const std::pair<const char*, int> zoneCases[] = {{"Asia/Seoul", 9}, {"Asia/Kolkata", 5}, {"America/St_Johns", -3}, {"UTC", 0}};
    // A fixed day in January keeps St. John's on standard time. In summer it is at -2:30, and the
    // expected -3 would be wrong.
    FakeClock clock(QDateTime(QDate(2025, 1, 15), QTime(12, 0), Qt::UTC));
    for (const auto& [zone, hours] : zoneCases) {
        ScopedTimeZone scoped(zone);
        EXPECT_EQ(GeminiService::timezoneOffsetHours(), hours) << zone;
    }
}

// Starts with a file that does not exist. That call must return without throwing, and the totals
// at the end show that it neither counted as use nor logged an event.
TEST_F(GeminiServiceTest, AnImageIsReadResolvedAndCounted) {
    run(service->parsePaymentImage(dir.path() + QStringLiteral("/missing.jpg")));
    EXPECT_TRUE(proxy->requests().empty());  // a missing file sends nothing

    // One reply with several quirks at once: prose before the array, a comma before a closing
    // brace, an amount with decimals, an alias in lower case, and a second entry with the amount
    // 0, which is dropped.
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(QStringLiteral(
                                "Sure! [{\"store\":\"GS25\",\"amount\":3200.9,\"category\":\"식비\",\"paymentMethod\":\"shinhan\",},"
                                "{\"store\":\"Free\",\"amount\":0}]"))});
    const QList<ParsedPaymentData> payments = run(service->parsePaymentImage(writeImage(QStringLiteral("r.jpg"))));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].store, "GS25");
    EXPECT_EQ(payments[0].amount, 3200.9);
    // "shinhan" in the reply matches the alias "Shinhan" regardless of case and is resolved to
    // that method's id.
    EXPECT_EQ(payments[0].paymentMethodId, "pm-1");
    EXPECT_EQ(usage->total, 1);
    // The whole list is compared, so this also shows that an image logs the API call alone,
    // without the parse result a batch adds.
    EXPECT_EQ(analytics->events, QStringList{"ai_api_call payment_vision 0 1"});
}

// Each rule below makes the proxy answer one item of the batch with its own text, so four kinds of
// answer pass through the parser in one request.
TEST_F(GeminiServiceTest, ProseAroundTheAnswerAndATrailingCommaAreForgiven) {
    proxy->addModelRule(QStringLiteral("영수증"),
                        QStringLiteral("네, 결과입니다:\n```json\n[{\"store\": \"편의점\", \"amount\": 1200, \"category\": \"식비\",},\n"
                                       " {\"store\": \"무료\", \"amount\": 0}]\n```\n감사합니다."));
    // A lone object instead of an array is read as a list of one payment.
    proxy->addModelRule(QStringLiteral("single"), QStringLiteral("Result: {\"store\": \"A\", \"amount\": 5000}"));
    // Well-formed but with a negative amount: the payment is dropped like one of 0, and the item
    // still counts as a success with an empty list.
    proxy->addModelRule(QStringLiteral("negative"), QStringLiteral("{\"store\": \"A\", \"amount\": -5}"));
    proxy->addModelRule(QStringLiteral("broken"), QStringLiteral("[{\"store\": \"A\", \"amount\": }]"));

    const BatchResponse response = run(service->parsePaymentTextBatch({{QStringLiteral("1"), QStringLiteral("영수증")},
                                                                        {QStringLiteral("2"), QStringLiteral("single")},
                                                                        {QStringLiteral("3"), QStringLiteral("negative")},
                                                                        {QStringLiteral("4"), QStringLiteral("broken")}}));
    // The checks below index into the list, so the test must stop here if the size is wrong.
    ASSERT_EQ(response.items.size(), 4);
    ASSERT_TRUE(response.items[0].success);
    ASSERT_EQ(response.items[0].data->size(), 1);  // the zero amount is dropped
    EXPECT_EQ(response.items[0].data->at(0).store, "편의점");
    EXPECT_EQ(response.items[0].data->at(0).amount, 1200);
    EXPECT_EQ(response.items[0].data->at(0).category, "식비");
    ASSERT_EQ(response.items[1].data->size(), 1);
    EXPECT_EQ(response.items[1].data->at(0).amount, 5000);
    EXPECT_TRUE(response.items[2].success);
    EXPECT_TRUE(response.items[2].data->isEmpty());
    EXPECT_TRUE(response.items[3].success);  // a broken answer reads as no payments
    EXPECT_TRUE(response.items[3].data->isEmpty());
    EXPECT_EQ(response.processed, 4);
    EXPECT_EQ(usage->total, 4);
    // The figures are processed 4, rate-limited 0, successes 4 and failures 0. The negative and
    // the broken answer are among the successes.
    EXPECT_EQ(analytics->events.last(), "ai_parse_result payment_parse 4 0 4 0");
}

// Sends five items and gets four back, one for each way an item can end. The result follows the
// reply's entries, so an item the reply leaves out has no entry at all, not a failed one.
TEST_F(GeminiServiceTest, BatchItemsFollowTheReplyAndUsageDefaults) {
    // "b" is a success with no payments. "c" carries its own error text. "d" claims success, but
    // its envelope has no candidates, which makes it a parse error. "e" fails without a reason and
    // gets the default text.
    Json results = Json::array({Json{{"id", "b"}, {"success", true}, {"data", GeminiProxyBackend::modelEnvelope("[]")}},
                                Json{{"id", "c"}, {"success", false}, {"error", "RATE_LIMITED"}},
                                Json{{"id", "d"}, {"success", true}, {"data", Json{{"candidates", Json::array()}}}},
                                Json{{"id", "e"}, {"success", false}}});
    // The reply has no "usage" object, which is what brings the default limits and the zero counts
    // below.
    proxy->queueReply({200, Json{{"results", results}}});
    const BatchResponse response = run(service->parsePaymentTextBatch(
        {{"a", "x"}, {"b", "y"}, {"c", "z"}, {"d", "w"}, {"e", "v"}}));
    ASSERT_EQ(response.items.size(), 4);  // "a" is not in the reply
    EXPECT_EQ(response.items[0].id, "b");
    EXPECT_EQ(response.items[1].error, "RATE_LIMITED");
    EXPECT_EQ(response.items[2].error, "Parse error");
    EXPECT_EQ(response.items[3].error, "Unknown error");
    EXPECT_EQ(response.dailyLimit, 2);
    EXPECT_EQ(response.monthlyLimit, 30);
    // One sum stands for five checks: with no negative figures among them, it is 0 when all five
    // are.
    EXPECT_EQ(response.processed + response.dailyCount + response.dailyRemaining + response.monthlyCount + response.monthlyRemaining, 0);
    // Use goes up by the processed figure of the reply and not by the number of items, so "b" adds
    // nothing although it succeeded.
    EXPECT_EQ(usage->total, 0);
    // Processed 0, rate-limited 0, successes 1 ("b"), failures 2 ("d" and "e"). "c" is left out of
    // both of the last two.
    EXPECT_EQ(analytics->events.last(), "ai_parse_result payment_parse 0 0 1 2");  // RATE_LIMITED is no failure

    // Wrong types fail the whole batch.
    proxy->queueReply({200, Json{{"results", Json::array({Json{{"id", 5}, {"success", true}}})}}});
    // The id is the number 5 where a string is needed. One such entry makes the call throw instead
    // of becoming a failed item.
    EXPECT_THROW(run(service->parsePaymentTextBatch({{"a", "x"}})), Error);
    // The same for the usage figures: "3" as a string is not taken for the number 3.
    proxy->queueReply({200, Json{{"results", Json::array()}, {"usage", Json{{"processed", "3"}}}}});
    EXPECT_THROW(run(service->parsePaymentTextBatch({{"a", "x"}})), Error);
}

// Sends each error through three calls, because they hand it on differently: the batch and the
// image throw, or the batch turns it into failed items, while the report puts it into its Result.
TEST_F(GeminiServiceTest, ErrorCodesMapToTheirTypes) {
    struct Case {
        int status;
        QString code;
        Json extra;
        QString want;  // "api:<code>", "busy", "failed", "function"
    };
    const Json maintenance{{"maintenance", Json{{"enabled", true}, {"title", "점검"}}}};
    // Status and code do not decide alone. MAINTENANCE and RATE_LIMIT_EXCEEDED need their details
    // in the body, and without them the code becomes "unknown". A 500 without a code counts as
    // busy, while 404 and 400 are plain failures.
    const Case cases[] = {
        {503, "MAINTENANCE", maintenance, "api:maintenance"},
        {503, "MAINTENANCE", Json::object(), "api:unknown"},
        {429, "RATE_LIMIT_EXCEEDED", rateLimitBody(), "api:rateLimitExceeded"},
        {429, "RATE_LIMIT_EXCEEDED", Json::object(), "api:unknown"},
        {503, "AI_SERVER_BUSY", Json::object(), "busy"},
        {500, "", Json::object(), "busy"},
        {404, "", Json::object(), "failed"},
        {400, "BAD_INPUT", Json::object(), "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.status).arg(c.code).toStdString());
        // Queues one error for one call and names the way the call ended. Coming back without an
        // exception reads as "failed", which is how a batch ends when it marks its items instead
        // of throwing.
        auto outcomeOf = [&](auto&& call) -> QString {
            proxy->queueError(c.status, c.code, {}, c.extra);
            try {
                call();
                return QStringLiteral("failed");
            } catch (const GeminiApiException& error) {
                return QStringLiteral("api:") + apiErrorCodeName(error.error().code);
            } catch (const GeminiServerBusyException&) {
                return QStringLiteral("busy");
            } catch (const FunctionError&) {
                return QStringLiteral("function");
            }
        };
        // The checks inside run just for the rows where the batch returns. There both items must
        // be present with the same error, so a caller can still tell which texts were not read.
        QString batchOutcome = outcomeOf([&] {
            const BatchResponse response = run(service->parsePaymentTextBatch({{"a", "x"}, {"b", "y"}}));
            EXPECT_EQ(response.items.size(), 2);
            for (const auto& item : response.items) EXPECT_EQ(item.error, "API call failed");
        });
        EXPECT_EQ(batchOutcome, c.want);
        // The image raises the function error itself where the batch reports failed items.
        EXPECT_EQ(outcomeOf([&] { run(service->parsePaymentImage(writeImage("r.jpg"))); }),
                  c.want == QLatin1String("failed") ? QStringLiteral("function") : c.want);
        // The error has to be queued again, as each queued one answers a single request. The
        // report catches the error itself, so its outcome is read from the message.
        const Result<Json> report = [&] {
            proxy->queueError(c.status, c.code, {}, c.extra);
            return run(service->requestAiReport("p"));
        }();
        ASSERT_TRUE(report.isFailure());
        if (c.want == QLatin1String("failed")) EXPECT_EQ(report.message(), "AI_REPORT_UNSUPPORTED");
        if (c.want == QLatin1String("busy")) EXPECT_EQ(report.message(), "AI_SERVER_BUSY");
        // mid(4) cuts off "api:", so "api:maintenance" must show up as a message that starts with
        // "maintenance: ".
        if (c.want.startsWith(QLatin1String("api:"))) EXPECT_TRUE(report.message().startsWith(c.want.mid(4) + ": ")) << report.message().toStdString();
    }
    // Maintenance and busy codes are final: never retried.
    EXPECT_EQ(analytics->count("edge_function_503_retry"), 0);
    // The rate limit is reported by the batch and the report, not by the image.
    EXPECT_EQ(analytics->count("ai_rate_limit_hit monthly 1/2 30/30"), 2);
    // None of the failed calls may use up the user's allowance, whichever way they failed.
    EXPECT_EQ(usage->total, 0);
}

// The server's own message must reach the exception text unchanged, behind the class name and the
// error code. A recipe request throws here, where a report would return a failed Result.
TEST_F(GeminiServiceTest, ApiErrorTextsAndMessages) {
    proxy->queueError(429, "RATE_LIMIT_EXCEEDED", "오늘 한도를 넘었어요", rateLimitBody());
    try {
        run(service->requestImportRecipe({}, "x"));
        // Reached when nothing was thrown, so that a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const GeminiApiException& error) {
        EXPECT_STREQ(error.what(), "GeminiApiException: ApiErrorCode.rateLimitExceeded - 오늘 한도를 넘었어요");
        ASSERT_TRUE(error.error().rateLimit);
        EXPECT_FALSE(error.error().rateLimit->isDailyExceeded);
    }
    EXPECT_STREQ(GeminiServerBusyException().what(), "GeminiServerBusyException: AI server temporarily busy");
}

// A 503 without an error code is tried again, unlike the coded ones in the error table above. The
// waits are checked to the millisecond by stopping one short of each: 999 and then 1, 1999 and
// then 1.
TEST_F(GeminiServiceTest, A503IsTriedAgainAfterOneAndTwoSeconds) {
    FakeClock clock(QDateTime::currentDateTime());
    LogCapture logs;
    // Two failures are queued and no third reply, so the third attempt gets the backend's normal
    // answer.
    proxy->queueReply({503, Json::object()});
    proxy->queueReply({503, Json::object()});
    auto probe = startTask(service->parsePaymentTextBatch({{"a", "카페 라떼 5,000"}}));

    // The event for a failed attempt is the sign that the service has got as far as its wait.
    // Moving the clock before that would not shorten the wait.
    ASSERT_TRUE(processEventsUntil([&] { return analytics->count("edge_function_503_retry 1 0") == 1; }));
    clock.advance(999);
    // Gives a request that was sent too early the chance to arrive, without which the next check
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(proxy->requests().size(), 1u);
    clock.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return analytics->count("edge_function_503_retry 2 0") == 1; }));
    EXPECT_EQ(proxy->requests().size(), 2u);
    clock.advance(1999);
    QCoreApplication::processEvents();
    EXPECT_EQ(proxy->requests().size(), 2u);
    clock.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return probe->done; }));
    ASSERT_FALSE(probe->error);
    EXPECT_EQ(proxy->requests().size(), 3u);
    ASSERT_EQ(probe->value->items.size(), 1);
    EXPECT_EQ(probe->value->items[0].data->at(0).category, "카페");
    // Two failed attempts and the success on the third. A call that succeeds at once logs no such
    // event.
    EXPECT_EQ(analytics->count("edge_function_503_retry"), 3);
    EXPECT_EQ(analytics->count("edge_function_503_retry 3 1"), 1);
    EXPECT_TRUE(logs.contains("[GeminiService] 503 runtime error, retry 1/2"));
    EXPECT_TRUE(logs.contains("[GeminiService] 503 runtime error, retry 2/2"));
    EXPECT_TRUE(logs.contains("[GeminiService] 503 retry succeeded on attempt 3"));

    // Three in a row: busy after the same two waits.
    for (int i = 0; i < 3; ++i) proxy->queueReply({503, Json::object()});
    // The event count goes on from the 3 above, so 4 and 5 mark the first and second failure of
    // this call. The third failure has no wait after it and ends the call as busy.
    auto busy = startTask(service->parsePaymentImage(writeImage("r.jpg")));
    ASSERT_TRUE(processEventsUntil([&] { return analytics->count("edge_function_503_retry") == 4; }));
    clock.advance(1000);
    ASSERT_TRUE(processEventsUntil([&] { return analytics->count("edge_function_503_retry") == 5; }));
    clock.advance(2000);
    ASSERT_TRUE(processEventsUntil([&] { return busy->done; }));
    EXPECT_THROW(std::rethrow_exception(busy->error), GeminiServerBusyException);
}

// A held reply leaves the request open, so the fake clock alone decides when it ends. Each call
// must still be waiting one millisecond before its limit and be over at the limit.
TEST_F(GeminiServiceTest, ATimeOutIsBusyAndNoRequestWaitsLongerThanItsLimit) {
    FakeClock clock(QDateTime::currentDateTime());
    struct Case {
        const char* name;
        // A function and not a started task, because the request may go out only after the held
        // reply has been queued for it.
        std::function<std::shared_ptr<TaskProbe<bool>>()> start;
        qint64 limitMs;
    };
    // Gives calls with different result types one common probe type, so they fit in one table. The
    // task goes in as a parameter and not as a capture: a coroutine keeps its parameters in its
    // own frame, while captures would be gone with the temporary lambda at the first suspension.
    auto wrap = [](auto task) {
        return startTask([](decltype(task) inner) -> QCoro::Task<bool> {
            co_await std::move(inner);
            co_return true;
        }(std::move(task)));
    };
    const Case cases[] = {
        {"image", [&] { return wrap(service->parsePaymentImage(writeImage("r.jpg"))); }, 60000},
        {"batch", [&] { return wrap(service->parsePaymentTextBatch({{"a", "x"}})); }, 60000},
        {"recipe", [&] { return wrap(service->requestImportRecipe({}, "x")); }, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxy->queueHeldReply();
        // The proxy keeps the requests of earlier rounds, so arrival shows as one more than
        // before.
        const size_t before = proxy->requests().size();
        auto probe = c.start();
        ASSERT_TRUE(processEventsUntil([&] { return proxy->requests().size() == before + 1; }));
        clock.advance(c.limitMs - 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(probe->done);
        clock.advance(1);
        ASSERT_TRUE(processEventsUntil([&] { return probe->done; }));
        // A time-out arrives as the same exception as a busy server, so callers need no separate
        // case for it.
        EXPECT_THROW(std::rethrow_exception(probe->error), GeminiServerBusyException);
    }
    proxy->queueHeldReply();
    auto report = startTask(service->requestAiReport("p"));
    // The clock may move only once the request's timer exists, or the 30 seconds would pass
    // without ending anything.
    ASSERT_TRUE(processEventsUntil([&] { return !proxy->requests().empty() && clock.activeTimerCount() > 0; }));
    clock.advance(30000);
    ASSERT_TRUE(processEventsUntil([&] { return report->done; }));
    // The report does not throw on a time-out; the outcome is in its Result, under the text used
    // for a busy server.
    EXPECT_EQ(report->value->message(), "AI_SERVER_BUSY");
}

// Brackets nested 100000 deep, first in the model's text and then in the proxy's own answer. A
// parser that calls itself for each level could run out of stack on such input, so both must end
// as ordinary errors.
TEST_F(GeminiServiceTest, RepliesNestedTooDeepGiveTheAiErrorTexts) {
    const QString deepText = QString(100000, QLatin1Char('{')) + QString(100000, QLatin1Char('}'));
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(deepText)});
    EXPECT_EQ(run(service->requestAiReport("p")).message(), "AI_REPORT_MALFORMED_JSON");

    // The proxy's whole answer nested that deep reads as no JSON object.
    backend().faults().inject({.kind = devbackend::FaultKind::rawBody, .pathPrefix = QStringLiteral("/functions/v1/gemini-proxy"),
                               .status = 200, .body = QByteArray(100000, '[') + QByteArray(100000, ']'), .times = 1});
    const QString image = writeImage(QStringLiteral("deep.jpg"));
    try {
        run(service->parsePaymentImage(image));
        ADD_FAILURE() << "a reply without a JSON object was taken";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The AI proxy answered no JSON object");
    }
}

// Report and recipe both pick one object out of the model's text, but differ when there is none:
// the report names the reason in its message, the recipe comes back empty.
TEST_F(GeminiServiceTest, ReportAndRecipeReadOneObject) {
    const Result<Json> report = run(service->requestAiReport("payload"));
    ASSERT_TRUE(report.isSuccess()) << report.message().toStdString();
    // A payload that holds no figures gets a narrative without placeholders.
    EXPECT_EQ(report.value()["sections"][0]["id"], "main");
    EXPECT_EQ(report.value()["sections"][0]["body"], "이번 주기 지출을 정리했어요.");
    EXPECT_TRUE(run(service->requestImportRecipe({"식비"}, "date,amount")).has_value());

    // An empty answer has its own message. Text without JSON and JSON that cannot be repaired
    // share the other.
    const std::pair<QString, QString> reportCases[] = {
        {"", "AI_REPORT_EMPTY_RESPONSE"},
        {"no json here", "AI_REPORT_MALFORMED_JSON"},
        {"{\"a\": }", "AI_REPORT_MALFORMED_JSON"},
    };
    for (const auto& [text, message] : reportCases) {
        proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(text)});
        EXPECT_EQ(run(service->requestAiReport("p")).message(), message) << text.toStdString();
    }
    // Commas before both a closing bracket and a closing brace are forgiven, along with the words
    // in front.
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope("Here: {\"steps\": [1, 2,],}")});
    const std::optional<Json> recipe = run(service->requestImportRecipe({}, "x"));
    ASSERT_TRUE(recipe);
    EXPECT_EQ((*recipe)["steps"], Json::array({1, 2}));
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope("nothing")});
    EXPECT_FALSE(run(service->requestImportRecipe({}, "x")));
    EXPECT_EQ(usage->total, 0);  // reports and recipes do not count
}
