/*
 * Runs the report coordinator against the development backend and checks its states, the requests
 * that reach the proxy and the analytics it leaves. A request travels from the coordinator through
 * the wired narrate port and GeminiService to the proxy, which answers with its own narrative or
 * with a reply queued beforehand. HeldCalls can stop that path just before the service, so tests
 * can act while a run is in progress. The narrative cache lives in the coordinator, so a test that
 * needs an empty one builds a new coordinator. Replies, holds and clock set-up must be in place
 * before the request starts.
 */
#include "features/ai_report/presentation/ai_report_coordinator.h"

#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/held_calls.h"
#include "support/log_capture.h"
#include "support/recorded_analytics.h"

#include "base/json.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "gemini_proxy_backend.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using devbackend::GeminiProxyBackend;
using test::HeldCalls;

// These figures come back in the expected sentences: spent as 52,000원, usagePct as 35%, the share
// of 커피 as 12% and remainingDays as 12일. Changing one here means changing the texts the tests
// compare.
Json coordinatorFixture() {
    Json categories = Json::array();
    for (const char* name : {"커피", "교통"}) categories.push_back(Json{{"name", name}, {"amount", 1000}, {"sharePct", 12}});
    return Json{{"v", 1},
                {"period", {{"start", "2025-03-01"}, {"end", "2025-03-31"}, {"remainingDays", 12}}},
                {"budget", {{"total", 300000}, {"spent", 52000}, {"usagePct", 35}}},
                {"ledger", {{"spent", 52000}}},
                {"categories", categories},
                {"flags", {{"dataThin", false}}}};
}

// The fingerprint is set apart from the JSON, which is the same for all payloads. A test can
// therefore present "changed spending" just by passing fp2 after fp1.
AiReportPayload reportPayload(const QString& fingerprint) {
    AiReportPayload payload;
    payload.json = dumpJson(coordinatorFixture());
    payload.fingerprint = fingerprint;
    payload.recordCount = 3;
    return payload;
}

// The key holds no fingerprint, so fp1 and fp2 address the same cached report and differ only in
// whether it is stale. Its budget_cycle is what the outcome events carry as their kind.
const AiReportKey kMarch{QStringLiteral("personal"), QStringLiteral("budget_cycle"), QStringLiteral("2025-03-01"),
                         QStringLiteral("2025-03-31")};

// A free coroutine with real and payload taken by value, so both live in its frame while it is
// suspended at the gate. Held is only a pointer and must outlive the run.
QCoro::Task<Result<AiReportEntity>> heldNarrative(HeldCalls* held, AiReportNarrate real, AiReportPayload payload) {
    HeldCalls::Awaiter gate = held->wait(QStringLiteral("narrate"));
    co_await gate;
    co_return co_await real(std::move(payload));
}

QString modelReply(const Json& reply) { return QString::fromUtf8(dumpJson(reply)); }

class AiReportCoordinatorTest : public test::DevBackendFixture {
protected:
    // The base set-up comes first because the client and the proxy both need the running backend.
    // The ports keep a plain pointer to the client, which the fixture owns; being declared before
    // gemini, the client is also destroyed after it.
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = signedInClient(QStringLiteral("report@example.com"));
        proxy = &GeminiProxyBackend::of(backend());
        ports.backend = client.get();
        ports.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        gemini = std::make_shared<GeminiService>(QStringLiteral("ko"), ports);
    }

    // The provider's narrative call and analytics, with the narrative held while `held.held` is set.
    std::shared_ptr<AiReportCoordinator> makeCoordinator() {
        AiReportCoordinatorPorts wired = aiReportCoordinatorPorts(gemini, formatter);
        AiReportNarrate real = wired.narrate;
        HeldCalls* gate = &held;
        // This lambda is not a coroutine itself. It hands copies to heldNarrative and returns the
        // task, so no suspended code depends on the lambda's captures staying alive.
        wired.narrate = [gate, real](AiReportPayload payload) { return heldNarrative(gate, real, std::move(payload)); };
        return std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, std::move(wired));
    }

    // Pumps events until the task ends and rethrows what it threw, so an exception fails the test
    // instead of vanishing with the task. If the wait runs out, ASSERT_TRUE leaves only this
    // helper: the failure is recorded and the calling test goes on.
    void run(QCoro::Task<void> task) {
        auto probe = test::startTask(std::move(task));
        ASSERT_TRUE(test::processEventsUntil([&] { return probe->done; }));
        if (probe->error) std::rethrow_exception(probe->error);
    }

    // Returns a reference into the coordinator's current state, so it must not be kept across a
    // call that changes the state. In any other state the check fails without stopping the test,
    // and the static empty value keeps the returned reference valid.
    static const AiReportLoaded& loaded(const AiReportCoordinator& coordinator) {
        static const AiReportLoaded none;
        const auto* state = std::get_if<AiReportLoaded>(&coordinator.state());
        EXPECT_TRUE(state) << "state " << coordinator.state().index();
        return state ? *state : none;
    }

    // The event's own properties (the client adds its common ones and drops nulls).
    static Json own(const Json& properties, std::initializer_list<const char*> keys) {
        // A key that is absent is picked as null, so a property the client dropped for being null
        // still compares equal to nullptr in the expected object.
        Json picked = Json::object();
        for (const char* key : keys) picked[key] = properties.value(key, Json());
        return picked;
    }
    // Looks only at the newest event, since the recorder keeps everything from the whole test.
    // With no event yet the result is a null Json.
    Json lastOutcome() const {
        const std::vector<Json> outcomes = analytics.named(QStringLiteral("ai_report_outcome"));
        return outcomes.empty() ? Json()
                                : own(outcomes.back(), {"surface", "kind", "outcome", "regenerated", "detail", "data_thin"});
    }

    test::RecordedAnalytics analytics;
    std::unique_ptr<BackendClient> client;
    GeminiProxyBackend* proxy = nullptr;
    GeminiServicePorts ports;
    std::shared_ptr<GeminiService> gemini;
    std::shared_ptr<const CurrencyFormatter> formatter =
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    HeldCalls held;
};

TEST_F(AiReportCoordinatorTest, TwoRequestsForOneKeyShareOneRunAndShowTheBackendsNarrative) {
    auto coordinator = makeCoordinator();
    // The hold has to be set before the first request, which runs up to the gate as soon as it is
    // started; the call count is read below without processing events.
    held.held = true;
    auto first = test::startTask(coordinator->request(kMarch, reportPayload("fp1")));
    // The forced request joins the run already in progress instead of starting its own, which is
    // why one outcome is recorded and it says regenerated false.
    auto second = test::startTask(coordinator->request(kMarch, reportPayload("fp1"), /*forceRegenerate=*/true));
    EXPECT_EQ(held.calls.value("narrate"), 1);
    EXPECT_TRUE(std::holds_alternative<AiReportNarrating>(coordinator->state()));
    EXPECT_FALSE(first->done || second->done);

    held.releaseAll();
    ASSERT_TRUE(test::processEventsUntil([&] { return first->done && second->done; }));
    ASSERT_EQ(proxy->requests().size(), 1u);
    EXPECT_EQ(proxy->requests()[0]["type"], "ai_report");
    EXPECT_EQ(proxy->requests()[0]["text"], reportPayload("fp1").json.toStdString());

    const AiReportEntity& report = loaded(*coordinator).report;
    EXPECT_FALSE(loaded(*coordinator).stale);
    EXPECT_EQ(report.headline, "예산의 35%를 썼어요");
    ASSERT_EQ(report.sections.size(), 3);
    EXPECT_EQ(report.sections[0].body, "이번 주기에 52,000원을 써서 예산의 35%를 사용했어요.");
    EXPECT_EQ(report.sections[1].body, "커피 지출이 12%로 가장 많아요.");
    EXPECT_EQ(report.sections[2].body, "남은 12일 동안 하루 지출을 점검해 보세요.");
    EXPECT_EQ(report.fingerprint, "fp1");

    ASSERT_EQ(analytics.count(QStringLiteral("ai_report_outcome")), 1);
    EXPECT_EQ(lastOutcome(), (Json{{"surface", "budget_report"}, {"kind", "budget_cycle"}, {"outcome", "generated"},
                                   {"regenerated", false}, {"detail", nullptr}, {"data_thin", false}}));
    // The ad gate is passed once for the shared run, not once per caller. Its outcome here is a
    // skip, and the report is still generated.
    ASSERT_EQ(analytics.count(QStringLiteral("ad_gate_outcome")), 1);
    EXPECT_EQ(own(analytics.named(QStringLiteral("ad_gate_outcome"))[0], {"surface", "outcome"}),
              (Json{{"surface", "ai_report"}, {"outcome", "skippedUnsupportedPlatform"}}));
}

TEST_F(AiReportCoordinatorTest, CacheHitsStaleNarrativesRegenerateAndIneligibility) {
    auto coordinator = makeCoordinator();
    run(coordinator->request(kMarch, reportPayload("fp1")));
    ASSERT_EQ(proxy->requests().size(), 1u);

    // Spending changed: the cached narrative at once, marked stale, and no request.
    run(coordinator->request(kMarch, reportPayload("fp2")));
    EXPECT_TRUE(loaded(*coordinator).stale);
    EXPECT_EQ(proxy->requests().size(), 1u);
    EXPECT_EQ(lastOutcome()["outcome"], "cache_hit");
    EXPECT_EQ(lastOutcome()["regenerated"], false);

    // The new body holds no digits on purpose: a raw digit in a section gets it rejected, as the
    // failure test below shows with 3.
    proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(
                                modelReply({{"sections", Json::array({Json{{"id", "main"}, {"body", "새로 만든 요약"}}})}}))});
    run(coordinator->regenerate(kMarch, reportPayload("fp2")));
    EXPECT_EQ(proxy->requests().size(), 2u);
    EXPECT_EQ(loaded(*coordinator).report.sections[0].body, "새로 만든 요약");
    EXPECT_EQ(lastOutcome()["outcome"], "generated");
    EXPECT_EQ(lastOutcome()["regenerated"], true);

    // Regenerating replaced the cached report and its fingerprint, so fp2 is now a fresh hit: the
    // request count stays at 2 and stale is false.
    run(coordinator->request(kMarch, reportPayload("fp2")));
    EXPECT_EQ(proxy->requests().size(), 2u);
    EXPECT_EQ(loaded(*coordinator).report.sections[0].body, "새로 만든 요약");
    EXPECT_FALSE(loaded(*coordinator).stale);

    // Replaces the loaded report on display. No payload is passed, so data_thin is null in the
    // event rather than false.
    coordinator->markIneligible(AiReportIneligibleReason::offline, kMarch);
    ASSERT_TRUE(std::holds_alternative<AiReportIneligible>(coordinator->state()));
    EXPECT_EQ(std::get<AiReportIneligible>(coordinator->state()).reason, AiReportIneligibleReason::offline);
    EXPECT_EQ(lastOutcome(), (Json{{"surface", "budget_report"}, {"kind", "budget_cycle"}, {"outcome", "ineligible"},
                                   {"regenerated", false}, {"detail", "offline"}, {"data_thin", nullptr}}));
}

TEST_F(AiReportCoordinatorTest, ANarrativeArrivingAfterClearIsCachedButNotShown) {
    auto coordinator = makeCoordinator();
    held.held = true;
    auto running = test::startTask(coordinator->request(kMarch, reportPayload("fp1")));
    // Clearing resets what is shown but does not cancel the run. The narrative still arrives after
    // the release and goes into the cache, with no change of state and no outcome event.
    coordinator->clear();
    held.releaseAll();
    ASSERT_TRUE(test::processEventsUntil([&] { return running->done; }));
    EXPECT_TRUE(std::holds_alternative<AiReportIdle>(coordinator->state()));
    EXPECT_EQ(analytics.count(QStringLiteral("ai_report_outcome")), 0);

    run(coordinator->request(kMarch, reportPayload("fp1")));
    EXPECT_EQ(loaded(*coordinator).report.sections.size(), 3);
    EXPECT_EQ(proxy->requests().size(), 1u);
    EXPECT_EQ(lastOutcome()["outcome"], "cache_hit");

    // After dispose nothing changes any more.
    coordinator->dispose();
    // The state stays Loaded, where the same call before dispose would have made it Idle.
    coordinator->clear();
    EXPECT_TRUE(std::holds_alternative<AiReportLoaded>(coordinator->state()));
}

TEST_F(AiReportCoordinatorTest, FailuresOfTheServiceAndTheReplyGiveTheirKinds) {
    // Retry pauses and the request's time limit run on this clock, so a case that needs them ends
    // only if its waits advance far enough. An empty list of waits therefore also shows that the
    // failure came without a retry: a 503 marked MAINTENANCE ends at once, while a plain 503 is
    // tried three times, with pauses of 1000 and 2000 ms.
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    test::LogCapture logs;
    const Json rateLimit{{"rate_limit", Json{{"is_daily_exceeded", true}, {"daily_count", 2}, {"daily_limit", 2},
                                             {"monthly_count", 2}, {"monthly_limit", 30}}}};
    struct Case {
        const char* name;
        std::function<void()> queue;
        std::vector<std::pair<QString, qint64>> waits;  // a log line to wait for ("held": the request's time limit), then a clock step
        AiReportFailureKind kind;
        bool retryable;
    };
    const Case cases[] = {
        {"maintenance", [&] { proxy->queueError(503, "MAINTENANCE", "점검 중", Json{{"maintenance", Json{{"enabled", true}}}}); }, {},
         AiReportFailureKind::maintenance, false},
        {"rate limit", [&] { proxy->queueError(429, "RATE_LIMIT_EXCEEDED", "한도 초과", rateLimit); }, {},
         AiReportFailureKind::rateLimited, false},
        {"503 three times", [&] { for (int i = 0; i < 3; ++i) proxy->queueReply({503, Json::object()}); }, {{"503 runtime error, retry 1/2", 1000}, {"503 runtime error, retry 2/2", 2000}},
         AiReportFailureKind::transient, true},
        {"held past the time limit", [&] { proxy->queueHeldReply(); }, {{"held", GeminiService::kSingleTimeoutMs}},
         AiReportFailureKind::transient, true},
        {"empty reply", [&] { proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(QString())}); }, {},
         AiReportFailureKind::transient, true},
        {"malformed reply", [&] { proxy->queueReply({200, GeminiProxyBackend::modelEnvelope("no json here")}); }, {},
         AiReportFailureKind::transient, true},
        {"every section rejected",
         [&] {
             // The only section contains the raw digit 3, so it is rejected and nothing is left to
             // show. That gives emptyNarrative, although the reply itself was well formed.
             proxy->queueReply({200, GeminiProxyBackend::modelEnvelope(modelReply(
                                         {{"sections", Json::array({Json{{"id", "main"}, {"body", "3일 남았어요"}}})}}))});
         },
         {}, AiReportFailureKind::emptyNarrative, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are emptied for each case, because the waits below look for a request count of 1
        // and for log lines that an earlier case could already have produced.
        proxy->clear();
        logs.clear();
        c.queue();
        auto coordinator = makeCoordinator();
        auto running = test::startTask(coordinator->request(kMarch, reportPayload("fp1")));
        for (const auto& [line, ms] : c.waits) {
            // The clock may move only after the service has begun the wait in question; time
            // advanced earlier would not count towards it. For a held reply that means the request
            // has arrived and its time limit is ticking. The copy line = line is there because a
            // C++17 lambda cannot capture a structured binding.
            ASSERT_TRUE(test::processEventsUntil([&, line = line] {
                return line == QLatin1String("held") ? proxy->requests().size() == 1 && clock.activeTimerCount() > 0
                                                     : logs.contains(line);
            }));
            clock.advance(ms);
        }
        ASSERT_TRUE(test::processEventsUntil([&] { return running->done; }));
        const auto* failed = std::get_if<AiReportNarrativeFailed>(&coordinator->state());
        ASSERT_TRUE(failed) << coordinator->state().index();
        EXPECT_EQ(failed->kind(), c.kind) << failed->message.toStdString();
        EXPECT_EQ(failed->retryable, c.retryable);
        EXPECT_EQ(lastOutcome()["outcome"], "failed");
        EXPECT_EQ(jsonString(lastOutcome()["detail"]), failureKindName(c.kind));
    }
    // Counted over the whole loop, so it also shows that none of the other failures rejected a
    // sentence.
    ASSERT_EQ(analytics.count(QStringLiteral("ai_report_sentence_rejected")), 1);
    EXPECT_EQ(own(analytics.named(QStringLiteral("ai_report_sentence_rejected"))[0], {"reason", "detail"}), (Json{{"reason", "rawDigit"}, {"detail", "3"}}));
}

TEST(AiReportFailureKindTest, KindsOfMessages) {
    // The kind is read from the message text. Both the code form and the plain wording of a rate
    // limit match, and details after the colon do not disturb the result. A busy server and
    // malformed JSON both count as transient.
    const std::pair<const char*, AiReportFailureKind> cases[] = {
        {"rateLimitExceeded: 한도", AiReportFailureKind::rateLimited},
        {"Rate limit reached", AiReportFailureKind::rateLimited},
        {"maintenance: 점검", AiReportFailureKind::maintenance},
        {"AI_REPORT_UNSUPPORTED", AiReportFailureKind::unsupported},
        {"ai_report_empty_narrative: headline too long: 61", AiReportFailureKind::emptyNarrative},
        {"AI_SERVER_BUSY", AiReportFailureKind::transient},
        {"AI_REPORT_MALFORMED_JSON", AiReportFailureKind::transient},
    };
    for (const auto& [message, kind] : cases) EXPECT_EQ(aiReportFailureKindOf(QString::fromUtf8(message)), kind) << message;
}

TEST_F(AiReportCoordinatorTest, AChangeOfCurrencyGivesANewEmptyCoordinatorInItsLanguage) {
    // The provider's override holds a reference to this variable, so assigning a new code changes
    // nothing until the provider is invalidated and computed again.
    QString code = QStringLiteral("KRW");
    ProviderContainer container{std::vector<Override>{
        geminiServicePortsProvider.overrideWithValue(std::make_shared<GeminiServicePorts>(ports)),
        currencyConfigProvider.overrideWith([&code](Ref&) { return CurrencyConfig::fromCode(code); }),
    }};
    QObject watcher;
    // Keeps a listener on the provider throughout the change of currency. The callback is empty
    // because the test reads the coordinators itself.
    container.listen(aiReportCoordinatorProvider, &watcher, [](const auto&) {});
    const std::shared_ptr<AiReportCoordinator> won = container.read(aiReportCoordinatorProvider);
    run(won->request(kMarch, reportPayload("fp1")));
    ASSERT_EQ(proxy->requests().size(), 1u);

    code = QStringLiteral("USD");
    container.invalidate(currencyConfigProvider);
    const std::shared_ptr<AiReportCoordinator> dollars = container.read(aiReportCoordinatorProvider);
    ASSERT_NE(won, dollars);
    EXPECT_TRUE(won->isDisposed());
    EXPECT_TRUE(std::holds_alternative<AiReportIdle>(dollars->state()));

    // The same key and fingerprint as before, so a cache shared between the two coordinators would
    // show up as a missing second request.
    run(dollars->request(kMarch, reportPayload("fp1")));
    ASSERT_EQ(proxy->requests().size(), 2u);  // nothing cached in the new one
    // The service is built inside the container from the ports, not taken from the fixture's
    // Korean one, so its language follows the currency. The amount is only formatted, not
    // converted: 52000 becomes $52,000.
    EXPECT_EQ(proxy->requests()[1]["locale"], "en");
    EXPECT_EQ(loaded(*dollars).report.sections[0].body, "You spent $52,000 this cycle, 35% of your budget.");
    EXPECT_EQ(lastOutcome()["outcome"], "generated");
}

}  // namespace
}  // namespace quillet
