/*
 * Runs BatchAnalysisService against the development backend's Gemini proxy and checks what a run
 * hands on for mixed lists of images, notification texts and other texts. A test first queues
 * replies or rules on the proxy, then starts a run, whose callbacks and signals fill a Recorder
 * while the event loop turns. Images go out one by one, then the texts in batches, notifications
 * first, and queued replies are used up in that same order. Tests about waiting put a FakeClock in
 * place and step it by hand.
 */
#include "features/batch/domain/batch_analysis_service.h"

#include "core/currency/currency_config.h"
#include "gemini_proxy_backend.h"
#include "platform/clock/fake_clock.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using devbackend::GeminiProxyBackend;

// The daily count has reached its limit, 2 of 2, while the month still has room, 9 of 30.
Json rateLimitBody() {
    return Json{{"rate_limit", Json{{"is_daily_exceeded", true}, {"daily_count", 2}, {"daily_limit", 2},
                                    {"monthly_count", 9}, {"monthly_limit", 30}}}};
}

QString payments(const QStringList& stores) {
    Json list = Json::array();
    int amount = 1000;
    // The amount is raised before it is used, so the first store gets 2000, the second 3000 and so
    // on.
    for (const QString& store : stores) list.push_back(Json{{"store", store}, {"amount", amount += 1000}, {"date", "2025-03-10"}});
    return QString::fromUtf8(dumpJson(list));
}

// What one run handed on.
struct Recorder {
    std::vector<BatchAnalysisResult> results;
    std::vector<RateLimitExceededInfo> limits;
    int progress = 0;
    int finished = 0;
    // Declared last and so destroyed first: the run's callbacks write into the members above,
    // which must outlive it.
    std::unique_ptr<BatchAnalysisRun> run;

    // Gives null for an id without a result, and the tests mostly dereference it directly. The
    // pointer goes into the vector, so it holds only until another result is added.
    const BatchAnalysisResult* result(const QString& id) const {
        for (const BatchAnalysisResult& result : results)
            if (result.itemId == id) return &result;
        return nullptr;
    }
    QStringList ids() const {
        QStringList out;
        for (const BatchAnalysisResult& result : results) out << result.itemId;
        return out;
    }
};

class BatchAnalysisServiceTest : public DevBackendFixture {
protected:
    void SetUp() override {
        // Has to come first, because the signed-in client and the proxy are both taken from the
        // base fixture's backend.
        DevBackendFixture::SetUp();
        client = signedInClient(QStringLiteral("batch@example.com"));
        proxy = &GeminiProxyBackend::of(backend());
        // The ports other than the backend answer at once with fixed values, so the proxy alone
        // decides how a request turns out.
        GeminiServicePorts ports;
        ports.backend = client.get();
        ports.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        ports.categoryNames = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("식비"), QStringLiteral("기타")}; };
        ports.activePaymentMethods = []() -> QCoro::Task<QList<PaymentMethodEntity>> { co_return QList<PaymentMethodEntity>(); };
        service = std::make_unique<BatchAnalysisService>(CurrencyConfig::fromCode(QStringLiteral("KRW")), nullptr, ports);
    }

    BatchImageItem image(const QString& id) {
        const QString path = dir.path() + QLatin1Char('/') + id + QStringLiteral(".jpg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope, so the bytes are on disk before the run
        // can read the path.
        file.write("jpeg bytes of " + id.toUtf8());
        return BatchImageItem{.id = id, .imagePath = path, .capturedAt = QDateTime(QDate(2025, 3, 10), QTime(9, 0)),
                              .status = BatchImageStatus::pending, .sourceType = PaymentSourceType::gallery};
    }
    // The source decides the batch: a share sheet text goes out as "payment_parse", a notification
    // as "notification_parse".
    static BatchImageItem text(const QString& id, const QString& body, PaymentSourceType source = PaymentSourceType::shareSheet) {
        return BatchImageItem{.id = id, .capturedAt = QDateTime(QDate(2025, 3, 10), QTime(9, 0)), .status = BatchImageStatus::pending,
                              .ocrText = body, .sourceType = source};
    }
    static BatchImageItem notification(const QString& id, const QString& body) {
        return text(id, body, PaymentSourceType::autoNotification);
    }

    std::unique_ptr<Recorder> start(QList<BatchImageItem> items) {
        auto recorder = std::make_unique<Recorder>();
        // The callbacks keep this raw pointer. It stays valid when the recorder is returned, since
        // only the owning pointer moves and not the object.
        Recorder* r = recorder.get();
        r->run = service->analyzeImages(
            std::move(items), [r](const BatchAnalysisResult& result) { r->results.push_back(result); },
            [r](const RateLimitExceededInfo& info) { r->limits.push_back(info); });
        // The signals are connected before the start, so that the first progress cannot be missed.
        QObject::connect(r->run.get(), &BatchAnalysisRun::progress, [r] { ++r->progress; });
        QObject::connect(r->run.get(), &BatchAnalysisRun::finished, [r] { ++r->finished; });
        r->run->start();
        return recorder;
    }
    std::unique_ptr<Recorder> analyse(QList<BatchImageItem> items) {
        auto recorder = start(std::move(items));
        // An EXPECT and not an ASSERT, as the latter cannot be used in a function that returns a
        // value. After a timeout the test goes on with a partly filled recorder.
        EXPECT_TRUE(processEventsUntil([&] { return recorder->finished > 0; }));
        return recorder;
    }

    // The service's ports hold a raw pointer to this client. Members are destroyed in reverse
    // order, so the client must stay declared before the service.
    std::unique_ptr<BackendClient> client;
    GeminiProxyBackend* proxy = nullptr;
    std::unique_ptr<BatchAnalysisService> service;
    TempDir dir;
};

TEST_F(BatchAnalysisServiceTest, NothingToAnalyseGivesOneProgressAndNoRequest) {
    BatchImageItem done = image("done");
    done.status = BatchImageStatus::completed;
    // Its status is still pending; having parsed data is enough to be skipped.
    BatchImageItem parsed = image("parsed");
    parsed.parsedData = std::make_shared<ParsedExpenseData>();
    const auto recorder = analyse({done, parsed});
    EXPECT_EQ(recorder->progress, 1);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(recorder->results.empty());
    EXPECT_TRUE(proxy->requests().empty());

    // An item with neither image nor text needs analysis but gets no result.
    BatchImageItem empty = text("empty", "");
    const auto bare = analyse({empty});
    EXPECT_EQ(bare->progress, 1);
    EXPECT_TRUE(bare->results.empty());
    // Without a result the item would go unnoticed, so the run names it here.
    EXPECT_EQ(bare->run->itemsWithoutOutcome(), QStringList({"empty"}));
}

TEST_F(BatchAnalysisServiceTest, SeveralPaymentsAndARateLimitOnOneImageOfSeveral) {
    RecordedAnalytics analytics;
    // The first reply goes to image a and the error to b. The text has nothing queued and gets the
    // proxy's own reading.
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(payments({"가게1", "가게2", "가게3"}))});
    proxy->queueError(429, "RATE_LIMIT_EXCEEDED", "오늘 한도를 넘었어요", rateLimitBody());
    const auto recorder = analyse({image("a"), image("b"), image("c"), image("d"), text("t", "가나마트 5,000원")});

    // The first payment keeps the item's id, further ones get a numbered suffix and point back
    // through sourceItemId. Three payments in image a thus give a, a_1 and a_2.
    EXPECT_EQ(recorder->ids(), QStringList({"a", "a_1", "a_2", "b", "c", "d", "t"}));
    EXPECT_EQ(proxy->requests().size(), 3u);  // a, b and the text batch; c and d are never sent
    EXPECT_EQ(recorder->result("a_2")->sourceItemId, "a");
    EXPECT_EQ(recorder->result("a_2")->parsedData->store, "가게3");
    // Payments split off from one image all refer to the same file.
    EXPECT_EQ(recorder->result("a")->imagePath, recorder->result("a_1")->imagePath);
    const BatchAnalysisResult* limited = recorder->result("b");
    EXPECT_FALSE(limited->success);
    EXPECT_EQ(limited->errorMessage, "Rate limit exceeded");
    EXPECT_TRUE(limited->isRateLimited);
    // These were skipped, not refused, so they carry the flag but no error text, unlike b.
    for (const char* later : {"c", "d"}) {
        EXPECT_TRUE(recorder->result(later)->isRateLimited) << later;
        EXPECT_FALSE(recorder->result(later)->errorMessage) << later;
    }
    ASSERT_TRUE(recorder->result("t")->success);
    EXPECT_EQ(recorder->result("t")->parsedData->amount, 5000);
    EXPECT_EQ(recorder->result("t")->ocrText, "가나마트 5,000원");
    // Three images are marked as limited, but the limit itself is reported once.
    ASSERT_EQ(recorder->limits.size(), 1u);
    EXPECT_EQ(recorder->limits[0].dailyCount, 2);
    EXPECT_EQ(recorder->progress, 4);  // before a and b, before the texts, at the end
    EXPECT_TRUE(recorder->run->itemsWithoutOutcome().isEmpty());

    QStringList outcomes;
    for (const Json& event : analytics.named("ai_recognition_quality"))
        outcomes << jsonString(event["trace_id"]) + "=" + jsonString(event["outcome"]) + "/" + jsonString(event.value("error_code", Json("")));
    // The error codes tell the two cases apart: b was refused by the server, c and d were given up
    // without a request.
    EXPECT_EQ(outcomes, QStringList({"a=ai_success/", "a_1=ai_success/", "a_2=ai_success/", "b=rate_limited/rateLimitExceeded",
                                     "c=rate_limited/RATE_LIMIT_EXCEEDED", "d=rate_limited/RATE_LIMIT_EXCEEDED", "t=ai_success/"}));
    // Only the text step reports completed analyses.
    EXPECT_EQ(analytics.count("ai_analysis_completed"), 1);
}

TEST_F(BatchAnalysisServiceTest, ServiceErrorsOfAnImageGiveTheirStoredTexts) {
    // Keeps the retry delays and the image time limit from passing in real time.
    FakeClock clock(QDateTime::currentDateTime());
    RecordedAnalytics analytics;
    LogCapture logs;
    struct Case {
        const char* name;
        std::function<void()> queue;
        std::vector<std::pair<QString, qint64>> waits;  // a log line to wait for, then a clock step
        const char* stored;
        const char* outcome;
    };
    // A 503 with a known code fails at once. A bare 503 is tried three times, with pauses of 1000
    // and 2000 ms, so three replies are queued and two clock steps follow.
    const Case cases[] = {
        {"busy code", [&] { proxy->queueError(503, "AI_SERVER_BUSY"); }, {}, "AI server busy", "server_busy"},
        {"maintenance", [&] { proxy->queueError(503, "MAINTENANCE", "점검 중입니다", Json{{"maintenance", Json{{"enabled", true}}}}); },
         {}, "점검 중입니다", "api_error"},
        {"503 three times", [&] { for (int i = 0; i < 3; ++i) proxy->queueReply({503, Json::object()}); },
         {{"503 runtime error, retry 1/2", 1000}, {"503 runtime error, retry 2/2", 2000}},
         "AI server busy", "server_busy"},
        {"a reply held past the time limit", [&] { proxy->queueHeldReply(); }, {{"held", GeminiService::kImageTimeoutMs}},
         "AI server busy", "server_busy"},
        {"no payment in the image", [&] { proxy->queueReply({200, GeminiProxyBackend::modelEnvelope("[]")}); }, {},
         "이미지에서 결제 정보를 찾지 못했습니다", "ai_empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.queue();
        logs.clear();
        // The proxy's request list grows across the cases, so the wait below counts from here.
        const size_t before = proxy->requests().size();
        // The second image finds the queue used up and gets the proxy's default reading, which
        // shows that the failure of the first did not end the run.
        auto recorder = start({image("x"), image("next")});
        for (const auto& [line, ms] : c.waits) {
            // A held reply only has its time limit running; a retry logs its wait.
            ASSERT_TRUE(processEventsUntil([&, line = line] {
                // The time limit must already be running when the clock is stepped. Advancing
                // earlier would pass before the timer starts, and the reply would stay held.
                return line == "held" ? proxy->requests().size() == before + 1 && clock.activeTimerCount() > 0 : logs.contains(line);
            }));
            clock.advance(ms);
        }
        ASSERT_TRUE(processEventsUntil([&] { return recorder->finished > 0; }));
        ASSERT_EQ(recorder->ids(), QStringList({"x", "next"}));  // the next image is still sent
        EXPECT_EQ(recorder->results[0].errorMessage, c.stored);
        EXPECT_FALSE(recorder->results[0].isRateLimited);
        EXPECT_TRUE(recorder->results[1].success);
        const auto quality = analytics.named("ai_recognition_quality");
        // Each run logs two events here, so the second from the end belongs to x and the last one
        // to the next image.
        EXPECT_EQ(quality[quality.size() - 2]["outcome"], c.outcome);
        EXPECT_EQ(quality[quality.size() - 2]["request_type"], "payment_vision");
    }
}

// Image a is answered and b is left hanging, so the cancel arrives in the middle of a request.
TEST_F(BatchAnalysisServiceTest, CancellingStopsAtTheNextStepAndTellsWhatIsLeft) {
    FakeClock clock(QDateTime::currentDateTime());
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(payments({"가게"}))});
    proxy->queueHeldReply();
    auto recorder = start({image("a"), image("b"), image("c"), text("t", "가나마트 5,000원")});
    ASSERT_TRUE(processEventsUntil([&] { return proxy->requests().size() == 2; }));
    EXPECT_EQ(recorder->ids(), QStringList({"a"}));

    recorder->run->cancel();
    // The list is right straight after the cancel, before the run has finished. It includes b,
    // whose request is still open.
    EXPECT_EQ(recorder->run->itemsWithoutOutcome(), QStringList({"b", "c", "t"}));
    clock.advance(GeminiService::kImageTimeoutMs);  // the held reply gives up
    ASSERT_TRUE(processEventsUntil([&] { return recorder->finished > 0; }));
    EXPECT_EQ(proxy->requests().size(), 2u);
    EXPECT_EQ(recorder->ids(), QStringList({"a"}));  // nothing is handed on after the cancel
    // One before a and one before b; a cancelled run sends no closing progress.
    EXPECT_EQ(recorder->progress, 2);
    EXPECT_EQ(recorder->run->itemsWithoutOutcome(), QStringList({"b", "c", "t"}));

    // A run destroyed while it waits hands on nothing either.
    proxy->queueHeldReply();
    auto dropped = start({image("d")});
    // The proxy still counts the two requests of the cancelled run, so this is the third.
    ASSERT_TRUE(processEventsUntil([&] { return proxy->requests().size() == 3; }));
    // Only the run goes; the recorder stays alive, so a late callback would show up in its
    // results.
    dropped->run.reset();
    clock.advance(GeminiService::kImageTimeoutMs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropped->results.empty());
}

TEST_F(BatchAnalysisServiceTest, NotificationTextsPassTheGuard) {
    RecordedAnalytics analytics;
    // Texts with these words are read as no payment at all. That makes the guard decide what an
    // empty answer means for "retry" and "notice".
    proxy->addModelRule("처리중", "[]");
    proxy->addModelRule("자세히", "[]");
    const auto recorder = analyse({
        notification("paid", "스타벅스 5,600원 결제"),
        notification("income", "홍길동님 50,000원 입금"),
        notification("retry", "5,000원 결제 처리중"),
        notification("notice", "포인트 3,000원 사용 가능 자세히 보기"),
        notification("chat", "안녕하세요 공지입니다"),
        text("general", "메모 없음"),
    });
    // The five notifications share one request, and the other text gets its own after them.
    EXPECT_EQ(proxy->requests().size(), 2u);
    EXPECT_EQ(proxy->requests()[0]["type"], "notification_parse");
    EXPECT_EQ(proxy->requests()[1]["type"], "payment_parse");

    EXPECT_TRUE(recorder->result("paid")->success);
    EXPECT_TRUE(recorder->result("income")->isNonPayment);
    EXPECT_FALSE(recorder->result("income")->errorMessage);
    // An empty answer to a text that looks like a payment is kept for another try, not thrown
    // away.
    EXPECT_EQ(recorder->result("retry")->errorMessage, "AI 분석 재시도 필요");
    EXPECT_FALSE(recorder->result("retry")->isNonPayment);
    // This one has an amount too, but it reads as an announcement, so it is discarded without an
    // error.
    EXPECT_TRUE(recorder->result("notice")->isNonPayment);
    EXPECT_TRUE(recorder->result("chat")->isNonPayment);
    // The guard covers notifications only, so an empty reading of another text is a plain failure.
    EXPECT_EQ(recorder->result("general")->errorMessage, "AI 분석 실패");
    EXPECT_FALSE(recorder->result("general")->isNonPayment);

    QStringList outcomes;
    for (const Json& event : analytics.named("ai_recognition_quality"))
        outcomes << jsonString(event["trace_id"]) + "=" + jsonString(event["outcome"]);
    EXPECT_EQ(outcomes, QStringList({"paid=ai_success", "income=auto_discarded", "retry=ai_empty_payment_pattern",
                                     "notice=auto_discarded_informational", "chat=auto_discarded", "general=ai_failed"}));
    QStringList reasons;
    for (const Json& event : analytics.named("suspicious_notification")) reasons << jsonString(event["trigger_reason"]);
    // Only the two notifications with a payment pattern and an empty reading are reported, in the
    // order they were handled.
    EXPECT_EQ(reasons, QStringList({"ai_misjudgment", "informational_announcement"}));
    const auto completed = analytics.named("ai_analysis_completed");
    // One event per text, whether accepted, discarded or failed, in the order of the list. Index 1
    // is therefore "income" and index 5 "general".
    ASSERT_EQ(completed.size(), 6u);
    EXPECT_EQ(completed[0]["success"], true);
    EXPECT_EQ(completed[0]["ai_amount_digits"], 4);
    EXPECT_EQ(completed[1]["auto_discarded"], true);
    EXPECT_EQ(completed[1]["payment_pattern_check_triggered"], true);
    EXPECT_EQ(completed[5]["source_type"], "shareSheet");
    EXPECT_FALSE(completed[5].contains("payment_pattern_check_triggered"));
}

TEST_F(BatchAnalysisServiceTest, ABusyNotificationBatchFailsEveryTextAndUsageJoins) {
    // A single error is queued, and the notification batch goes first and takes it. The other text
    // would have been read normally, yet it fails with the same code.
    proxy->queueError(503, "AI_SERVER_BUSY");
    const auto busy = analyse({notification("n", "스타벅스 5,600원 결제"), text("g", "가나마트 5,000원")});
    ASSERT_EQ(busy->ids(), QStringList({"n", "g"}));
    for (const BatchAnalysisResult& result : busy->results) {
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorMessage, "AI_SERVER_BUSY");
    }

    // Usage of both replies joined: daily remaining from the last one.
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    // Only the remaining and limited counts vary between the two replies, so the joined result
    // shows which reply each came from.
    const auto usage = [](int remaining, int limited) {
        return Json{{"processed", 1}, {"rate_limited", limited}, {"daily_count", 2}, {"daily_limit", 2},
                    {"daily_remaining", remaining}, {"monthly_count", 5}, {"monthly_limit", 30}, {"monthly_remaining", 25}};
    };
    proxy->queueReply({200, Json{{"results", Json::array({Json{{"id", "n"}, {"success", false}, {"error", "RATE_LIMITED"}}})},
                                 {"usage", usage(3, 0)}}});
    proxy->queueReply({200, Json{{"results", Json::array({Json{{"id", "g"}, {"success", false}, {"error", "RATE_LIMITED"}},
                                                          Json{{"id", "stranger"}, {"success", false}}})},
                                 {"usage", usage(0, 2)}}});
    const auto limited = analyse({notification("n", "스타벅스 5,600원 결제"), text("g", "가나마트 5,000원")});
    // Two replies with usage still lead to one report. The first has 3 left and none limited, the
    // second 0 left and 2 limited, so the limit shows only once both are in.
    ASSERT_EQ(limited->limits.size(), 1u);
    EXPECT_TRUE(limited->limits[0].isDailyExceeded);
    // The next midnight after the clock's 15:00 on 10 March.
    EXPECT_EQ(limited->limits[0].resetAt, QDateTime(QDate(2025, 3, 11), QTime(0, 0)));
    EXPECT_EQ(limited->ids(), QStringList({"n", "g"}));  // the id never sent is ignored
    EXPECT_EQ(limited->results[0].errorMessage, "분석 횟수 초과");
    EXPECT_TRUE(limited->results[1].isRateLimited);
}

TEST_F(BatchAnalysisServiceTest, AnErrorWhileRepliesAreHandledFailsOnlyTheTextsStillWaiting) {
    std::vector<BatchAnalysisResult> results;
    // Calls the service directly, as the shared recorder has no way to throw from its result
    // callback. The limit callback stays empty because no limit occurs here.
    auto run = service->analyzeImages(
        {text("a", "가나마트 5,000원"), text("b", "다라슈퍼 7,000원")},
        [&](const BatchAnalysisResult& result) {
            // Stored before the throw, so the first result is counted even though its callback
            // fails.
            results.push_back(result);
            if (results.size() == 1) throw std::runtime_error("the page failed to apply a result");
        },
        {});
    bool finished = false;
    QObject::connect(run.get(), &BatchAnalysisRun::finished, [&] { finished = true; });
    run->start();
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    // Exactly two: the first text is not reported again as failed.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].success);  // handed on before the error: it stands
    EXPECT_EQ(results[1].itemId, "b");
    EXPECT_EQ(results[1].errorMessage, "AI 분석 실패");
}

TEST(BatchAnalysisServiceLocaleTest, TheAiLocaleFollowsTheCurrency) {
    EXPECT_EQ(BatchAnalysisService::aiLocaleFor(CurrencyConfig::fromCode(QStringLiteral("USD")).get()), "en");
    EXPECT_EQ(BatchAnalysisService::aiLocaleFor(CurrencyConfig::fromCode(QStringLiteral("JPY")).get()), "ja");
    EXPECT_EQ(BatchAnalysisService::aiLocaleFor(CurrencyConfig::fromCode(QStringLiteral("KRW")).get()), "ko");
    // Without a currency the locale falls back to Korean.
    EXPECT_EQ(BatchAnalysisService::aiLocaleFor(nullptr), "ko");
}

}  // namespace
}  // namespace quillet::test
