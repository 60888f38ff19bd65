/*
 * Drives a PostHog client against a development backend with real loopback requests, while a fake
 * clock moves the product's timers by hand. The fixture builds clients on one shared preferences
 * store. Tests fill the queue by capturing events, or by writing the stored list before init, and
 * then a flush starts from the twentieth event, a timer tick or a direct call. Once the event loop
 * has let the request finish, the checks read what the backend received, what is left in the
 * client's queue and what was logged.
 */
#include "services/analytics/posthog_client.h"

#include "analytics_and_usage_backend.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

class PostHogClientTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, ahead of the newPostHogClient call that reads
        // backend().baseUrl().
        DevBackendFixture::SetUp();
        preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
        client = newPostHogClient();
    }

    // Hands back a client on which init has not been called, so a test can still write the stored
    // queue that init restores. It takes whatever preferences points to at the time of the call,
    // so a test that swaps the store must do so first.
    std::unique_ptr<PostHogClient> newPostHogClient(const QString& key = QStringLiteral("phc_testkey")) {
        auto made = std::make_unique<PostHogClient>(PostHogSettings{backend().baseUrl(), key});
        made->setPreferences(preferences);
        return made;
    }

    // Names run from e<from> up to, but not including, e<from + count>: 0 and 19 give e0 to e18.
    void captureNumbered(PostHogClient& target, int from, int count) {
        for (int i = from; i < from + count; ++i) target.capture(QStringLiteral("e%1").arg(i));
    }

    // Lets a request under way finish (real loopback traffic; the product
    // timers stay on the fake clock).
    static void waitUntilIdle(PostHogClient& target) {
        // Ten seconds of real time, independent of the fake clock, so a request that hangs fails
        // the test instead of blocking it.
        QDeadlineTimer deadline(10000);
        while (target.isFlushing() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A fatal assertion returns from this helper only; the calling test records the failure
        // and carries on.
        ASSERT_FALSE(target.isFlushing());
    }

    // One entry per batch the backend reports as received, across all clients of the test. The
    // const_cast is there because this method is const while backend() is called on a non-const
    // fixture.
    std::vector<int> sentBatchSizes() const {
        std::vector<int> sizes;
        for (const Json& body : devbackend::receivedAnalyticsBatches(const_cast<PostHogClientTest*>(this)->backend())) {
            sizes.push_back(static_cast<int>(body["batch"].size()));
        }
        return sizes;
    }

    // Expects the array under "batch", not the whole request body.
    static QString eventAt(const Json& batch, size_t index) { return jsonString(batch[index]["event"]); }

    // Declared ahead of the client, so it is built before it and destroyed after it.
    FakeClock clock;
    test::TempDir dir;
    // Shared with the clients made by newPostHogClient, which is how one client finds the queue
    // another has persisted.
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<PostHogClient> client;
};

TEST_F(PostHogClientTest, TwentiethEventSendsExactlyTwentyAndTicksDrainTheBacklog) {
    client->init(QStringLiteral("device-1"));
    // Nineteen events, one short of the number that starts a flush by itself.
    captureNumbered(*client, 0, 19);
    EXPECT_TRUE(sentBatchSizes().empty());
    client->capture(QStringLiteral("e19"));
    waitUntilIdle(*client);
    ASSERT_EQ(sentBatchSizes(), std::vector<int>{20});
    const Json first = devbackend::receivedAnalyticsBatches(backend()).front();
    EXPECT_EQ(jsonString(first["api_key"]), QStringLiteral("phc_testkey"));
    EXPECT_EQ(eventAt(first["batch"], 0), QStringLiteral("e0"));
    EXPECT_EQ(eventAt(first["batch"], 19), QStringLiteral("e19"));
    EXPECT_TRUE(client->queue().empty());

    // 45 waiting (queued before init, so no capture triggers a flush):
    // three ticks of the 30-second timer send 20, 20 and 5.
    auto backlog = newPostHogClient();
    // init reads this list, so it has to be stored before that call.
    preferences->setStringList(PostHogClient::kQueueKey, [] {
        QStringList stored;
        for (int i = 0; i < 45; ++i) stored << QStringLiteral(R"({"event":"b%1","distinct_id":"d","properties":{}})").arg(i);
        return stored;
    }());
    backlog->init(QStringLiteral("device-1"));
    ASSERT_EQ(backlog->queue().size(), 45u);
    // Each tick is followed by a wait: a tick during a running request would start no second
    // flush, and a 30-second step would run past the request timeout. The first client's timer is
    // on the same clock, but its queue is empty, so it adds no batch.
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(PostHogClient::kFlushIntervalMs);
        waitUntilIdle(*backlog);
    }
    // The leading 20 is the first client's batch. The backlog then shrinks from 45 to 25, to 5 and
    // to 0, which makes b44 the fifth event of the last batch.
    EXPECT_EQ(sentBatchSizes(), (std::vector<int>{20, 20, 20, 5}));
    const auto batches = devbackend::receivedAnalyticsBatches(backend());
    EXPECT_EQ(eventAt(batches[1]["batch"], 0), QStringLiteral("b0"));
    EXPECT_EQ(eventAt(batches[3]["batch"], 4), QStringLiteral("b44"));
    // An empty queue sends nothing on the next tick.
    clock.advance(PostHogClient::kFlushIntervalMs);
    waitUntilIdle(*backlog);
    EXPECT_EQ(sentBatchSizes().size(), 4u);
}

TEST_F(PostHogClientTest, StatusBelow400IsDeliveredAndFrom400TheBatchGoesBackToTheHead) {
    client->init(QStringLiteral("device-1"));
    struct Case {
        int status;
        bool requeued;
    };
    for (const Case& c : {Case{399, false}, Case{400, true}, Case{503, true}}) {
        SCOPED_TRACE(c.status);
        backend().faults().clear();
        // The case before leaves one event (after 399) or four (after 400) in the queue. They are
        // flushed with the faults cleared, since a fault still in place would put them straight
        // back.
        while (!client->queue().empty()) {  // start each case from an empty queue
            backend().faults().clear();
            test::awaitTask(client->flush());
        }
        backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/batch/"), .status = c.status});
        // Three events are too few to start a flush, so the request below is the only one the
        // fault meets.
        captureNumbered(*client, 0, 3);
        test::LogCapture log;
        test::awaitTask(client->flush());
        // One more event after the reply shows what the queue held: it stands behind e0 to e2 if
        // the batch came back, and alone if it was delivered.
        client->capture(QStringLiteral("later"));
        if (c.requeued) {
            ASSERT_EQ(client->queue().size(), 4u);
            EXPECT_EQ(jsonString(client->queue()[0]["event"]), QStringLiteral("e0"));
            EXPECT_EQ(jsonString(client->queue()[2]["event"]), QStringLiteral("e2"));
            EXPECT_EQ(jsonString(client->queue()[3]["event"]), QStringLiteral("later"));
            EXPECT_TRUE(log.contains(QStringLiteral("[PostHog] Batch failed (%1), re-queueing 3 events").arg(c.status)));
        } else {
            ASSERT_EQ(client->queue().size(), 1u);
            EXPECT_EQ(jsonString(client->queue()[0]["event"]), QStringLiteral("later"));
        }
        EXPECT_FALSE(client->isFlushing());
    }
}

TEST_F(PostHogClientTest, RequestOverTenSecondsLosesItsBatchAndOnlyOneFlushRunsAtATime) {
    client->init(QStringLiteral("device-1"));
    backend().faults().inject(FaultRule{.kind = FaultKind::timeout, .pathPrefix = QStringLiteral("/batch/")});
    captureNumbered(*client, 0, 5);
    test::LogCapture log;
    // Held but not awaited: the request ends only when the clock moves further down, so awaiting
    // it here would never get that far.
    [[maybe_unused]] auto running = client->flush();
    ASSERT_TRUE(client->isFlushing());
    // Waits, in real time, until the request has reached the backend, so the clock moves only with
    // the request truly under way.
    QDeadlineTimer deadline(5000);
    while (backend().requestLog().entries().empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The five events have already left the queue for the batch, so this one waits alone and does
    // not share their fate.
    client->capture(QStringLiteral("during"));
    test::awaitTask(client->flush());  // a second flush returns at once
    EXPECT_TRUE(client->isFlushing());
    // One millisecond short of the limit the request must still be running; the single millisecond
    // added afterwards ends it.
    clock.advance(PostHogClient::kRequestTimeoutMs - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(client->isFlushing());
    clock.advance(1);
    waitUntilIdle(*client);
    EXPECT_TRUE(log.contains(QStringLiteral("[PostHog] Flush error: ")));
    ASSERT_EQ(client->queue().size(), 1u);  // the five are gone; what came later stays
    EXPECT_EQ(jsonString(client->queue()[0]["event"]), QStringLiteral("during"));
}

TEST_F(PostHogClientTest, PersistedQueueIsSentAfterARestart) {
    client->init(QStringLiteral("device-1"));
    // Set before the captures, because these properties are written into each event as it is
    // captured.
    client->setSuperProperties(Json{{"app_version", "0.1.0+1"}});
    captureNumbered(*client, 0, 3);
    test::LogCapture log;
    client->persistQueue();
    EXPECT_TRUE(log.contains(QStringLiteral("[PostHog] Persisted 3 events")));
    EXPECT_EQ(client->queue().size(), 3u);  // persisting keeps the queue
    client.reset();

    // The next run: the stored list goes behind what is already queued, then
    // it is removed from the preferences.
    auto reopened = std::make_shared<Preferences>(preferences->filePath());
    preferences = reopened;
    auto restarted = newPostHogClient();
    restarted->init(QStringLiteral("device-1"));
    EXPECT_TRUE(log.contains(QStringLiteral("[PostHog] Restored 3 events from previous session")));
    EXPECT_FALSE(reopened->contains(PostHogClient::kQueueKey));
    ASSERT_EQ(restarted->queue().size(), 3u);
    test::awaitTask(restarted->flush());
    ASSERT_EQ(sentBatchSizes(), std::vector<int>{3});
    const Json sent = devbackend::receivedAnalyticsBatches(backend()).front()["batch"];
    EXPECT_EQ(eventAt(sent, 0), QStringLiteral("e0"));
    // The restarted client was given no super properties of its own, so this value travelled
    // inside the stored event.
    EXPECT_EQ(jsonString(sent[0]["properties"]["app_version"]), QStringLiteral("0.1.0+1"));

    // An empty stored list is left in place; a broken element keeps the list.
    reopened->setStringList(PostHogClient::kQueueKey, {});
    restarted->init(QStringLiteral("device-1"));
    EXPECT_TRUE(reopened->contains(PostHogClient::kQueueKey));
    // The second element is valid JSON but not an object, which is enough to fail the restore.
    reopened->setStringList(PostHogClient::kQueueKey, {QStringLiteral(R"({"event":"ok"})"), QStringLiteral("[1]")});
    restarted->init(QStringLiteral("device-1"));
    EXPECT_TRUE(log.contains(QStringLiteral("[PostHog] Failed to restore queue: ")));
    EXPECT_TRUE(reopened->contains(PostHogClient::kQueueKey));
    // The good element ahead of the broken one is already queued when the restore stops.
    EXPECT_EQ(jsonString(restarted->queue().back()["event"]), QStringLiteral("ok"));
    // init ran three times on this client, and the first client took its timer along when it was
    // reset.
    EXPECT_EQ(clock.activeTimerCount(), 1);  // init replaces its timer
}

TEST_F(PostHogClientTest, CapTrimsTheOldestAndARequeuedBatchGoesFirst) {
    // Queued before init through the stored list, so that no capture flushes.
    QStringList stored;
    // Exactly the cap, so the restore itself trims nothing.
    for (int i = 0; i < 1000; ++i) stored << QStringLiteral(R"({"event":"s%1"})").arg(i);
    preferences->setStringList(PostHogClient::kQueueKey, stored);
    client->init(QStringLiteral("device-1"));
    ASSERT_EQ(client->queue().size(), 1000u);

    // A rejected batch, then more captures while it is out: the batch goes back
    // at the head and the trim cuts from the head.
    backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/batch/"), .status = 500});
    // The batch, s0 to s19, leaves the queue before flush returns: 1000 - 20 = 980.
    [[maybe_unused]] auto running = client->flush();
    ASSERT_EQ(client->queue().size(), 980u);
    captureNumbered(*client, 0, 15);  // 995 while the batch is out
    waitUntilIdle(*client);
    // 995 plus the 20 returned events make 1015, so the 15 oldest, s0 to s14, are cut and s15
    // leads.
    ASSERT_EQ(client->queue().size(), 1000u);
    EXPECT_EQ(jsonString(client->queue().front()["event"]), QStringLiteral("s15"));
    EXPECT_EQ(jsonString(client->queue().back()["event"]), QStringLiteral("e14"));

    // A capture into a full queue drops the oldest; the flush it starts sends
    // from the new head.
    backend().faults().clear();
    client->capture(QStringLiteral("newest"));
    waitUntilIdle(*client);
    const auto batches = devbackend::receivedAnalyticsBatches(backend());
    // The batch answered with 500 does not count as received. Here 1000 + 1 events lose s15 to the
    // cap, then s16 to s35 are sent, which leaves 980.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(eventAt(batches[0]["batch"], 0), QStringLiteral("s16"));
    EXPECT_EQ(client->queue().size(), 980u);
}

TEST_F(PostHogClientTest, RecordsAndProperties) {
    // Before init both calls are dropped, not kept for later.
    client->capture(QStringLiteral("before_init"));
    client->identify(QStringLiteral("someone"), Json::object());
    EXPECT_TRUE(client->queue().empty());
    EXPECT_FALSE(client->distinctId().has_value());

    client->init(QStringLiteral("device-1"));
    client->setSuperProperties(Json{{"platform", "desktop"}, {"os", "windows"}});
    // Merges into the earlier set: "os" is replaced and "platform" stays.
    client->setSuperProperties(Json{{"os", "linux"}});
    client->capture(QStringLiteral("x"), Json{{"os", "mine"}, {"$lib", "fake"}, {"$lib_version", "9"}, {"n", nullptr}});
    client->screen(QStringLiteral("/settings"), Json{{"screen_class", "/settings"}});
    client->identify(QStringLiteral("user-2"), Json{{"locale", "ko_KR"}});
    ASSERT_EQ(client->queue().size(), 3u);
    const Json& event = client->queue()[0];
    EXPECT_EQ(jsonString(event["distinct_id"]), QStringLiteral("device-1"));
    EXPECT_EQ(jsonString(event["timestamp"]), QStringLiteral("2025-03-10T00:00:00.000Z"));  // 09:00 in Seoul
    // The event's own "os" beats the super property, while the library fields beat the caller's
    // "$lib" and "$lib_version". A null value is kept. Comparing the dump also pins the key order.
    EXPECT_EQ(event["properties"].dump(),
              R"({"platform":"desktop","os":"mine","$lib":"tallibo_qt","$lib_version":"1.0.0","n":null})");
    EXPECT_EQ(client->queue()[1]["properties"]["$screen_name"], "/settings");
    // The identify record already carries the new id, and unlike a captured event it has no
    // timestamp.
    EXPECT_EQ(client->queue()[2].dump(), R"({"event":"$identify","distinct_id":"user-2","properties":{"$set":{"locale":"ko_KR"}}})");
    EXPECT_EQ(*client->distinctId(), QStringLiteral("user-2"));
}

TEST_F(PostHogClientTest, WithoutAKeyNothingIsSentAndOneLineSaysSo) {
    auto keyless = newPostHogClient(QString());
    keyless->init(QStringLiteral("device-1"));
    // Capturing starts after init, so the one line counted below comes from the captures or the
    // tick. The 45 events pass the flush threshold, yet the line must not repeat.
    test::LogCapture log;
    captureNumbered(*keyless, 0, 45);
    waitUntilIdle(*keyless);
    clock.advance(PostHogClient::kFlushIntervalMs);
    waitUntilIdle(*keyless);
    EXPECT_TRUE(backend().requestLog().entries().empty());
    EXPECT_EQ(log.count(QStringLiteral("No analytics key set")), 1);
}

}  // namespace
}  // namespace quillet
