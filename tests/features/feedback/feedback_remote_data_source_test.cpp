/*
 * Tests sending at two levels against the development backend: through the use case, which
 * normalises and checks a submission first, and through the remote data source directly, which
 * bypasses those checks. Injected answers show how statuses and bodies become a receipt or an
 * error code. Clocks moved by hand cover the time limit and the hourly count without real waiting.
 * Use case, repository and data source are stacked on one client, so both levels take the same way
 * to the backend.
 */
#include "features/feedback/data/feedback_remote_data_source.h"
#include "features/feedback/data/supabase_feedback_repository.h"
#include "features/feedback/domain/feedback_error_codes.h"
#include "features/feedback/domain/submit_feedback_use_case.h"
#include "fault_injector.h"
#include "feedback_backend.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/table_query.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;
namespace e = feedback_errors;

const QString kFeedbackPath = QStringLiteral("/functions/v1/submit-feedback");

// The blanks around the message and the address are there to be trimmed, as the use case's test
// expects of the stored row. The device id is a parameter because the hourly count is kept per
// device.
FeedbackSubmission sampleSubmission(const QString& deviceId = QStringLiteral("device-1")) {
    FeedbackSubmission submission;
    submission.type = AppFeedbackType::improvement;
    submission.message = QStringLiteral("  The calendar could show weeks  ");
    submission.contactEmail = QStringLiteral(" me@example.com ");
    submission.contactConsent = true;
    submission.deviceId = deviceId;
    submission.appVersion = QStringLiteral("1.0.0+1");
    submission.osVersion = QStringLiteral("11");
    submission.locale = QStringLiteral("ko-KR");
    submission.diagnostics = Json{{"schema_version", 1}, {"failed_blocks", "none"}};
    return submission;
}

class FeedbackRemoteDataSourceTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = std::shared_ptr<BackendClient>(newClient().release());
        remote = std::make_shared<FeedbackRemoteDataSource>(client);
        useCase = std::make_shared<SubmitFeedbackUseCase>(std::make_shared<SupabaseFeedbackRepository>(remote));
    }
    // Submits through the data source while one canned answer is in force. The rule is removed
    // after the await, so the next case does not meet the previous answer.
    Result<FeedbackSubmissionReceipt> answered(int status, const QByteArray& body) {
        const int rule = backend().faults().inject(
            FaultRule{.kind = FaultKind::rawBody, .pathPrefix = kFeedbackPath, .status = status, .body = body});
        Result<FeedbackSubmissionReceipt> result = await(remote->submit(sampleSubmission()));
        backend().faults().remove(rule);
        return result;
    }

    std::shared_ptr<BackendClient> client;
    std::shared_ptr<FeedbackRemoteDataSource> remote;
    std::shared_ptr<SubmitFeedbackUseCase> useCase;
};

TEST_F(FeedbackRemoteDataSourceTest, TheFunctionStoresTheNormalisedMessageAndAnswersWithItsReceipt) {
    const Result<FeedbackSubmissionReceipt> sent = await(useCase->call(sampleSubmission()));
    ASSERT_TRUE(sent.isSuccess()) << sent.message().toStdString();
    const std::vector<Json> rows = backend().rows(QStringLiteral("app_feedback"));
    ASSERT_EQ(rows.size(), 1u);
    // The receipt must carry the id of the row that was really stored.
    EXPECT_EQ(jsonString(rows[0]["id"]), sent.value().feedbackId);
    EXPECT_EQ(rows[0]["message"], "The calendar could show weeks");
    EXPECT_EQ(rows[0]["contact_email"], "me@example.com");
    EXPECT_EQ(rows[0]["type"], "improvement");
    // The sample sets neither the platform nor the system name.
    EXPECT_EQ(rows[0]["platform"], "desktop");
    EXPECT_EQ(rows[0]["os"], "windows");

    // A failed rule sends nothing at all.
    FeedbackSubmission blank = sampleSubmission();
    blank.message = QStringLiteral("   ");
    EXPECT_EQ(await(useCase->call(blank)).message(), e::kEmptyMessage);
    // Still 1 from the first submission, so the blank one was stopped before any request.
    EXPECT_EQ(backend().requestLog().count("POST", kFeedbackPath), 1);
}

TEST_F(FeedbackRemoteDataSourceTest, AnswersBecomeAReceiptOrTheirCode) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString expected;  // the receipt's id on success, else the code
        bool success;
    };
    // A 200 or 201 counts as success only with a non-empty id, trimmed of blanks, and a readable
    // created_at; otherwise it becomes the server code. For refusals, a code in the body wins over
    // the status: a 400 holding rate_limited gives that code, a bare 400 gives kEmptyMessage. In a
    // plain text naming two codes, rate_limited is taken although message_too_long stands first.
    // An unfamiliar code is passed on as it is.
    const Case cases[] = {
        {"201 with a feedback object", 201, R"({"feedback":{"id":" f-1 ","created_at":"2026-12-16T10:00:00.123Z"}})", "f-1", true},
        {"200 with the record itself, microseconds", 200, R"({"id":"f-2","created_at":"2026-12-16T10:00:00.123456+00:00"})", "f-2", true},
        {"201 with an empty id", 201, R"({"feedback":{"id":"","created_at":"2026-12-16T10:00:00Z"}})", e::kServer, false},
        {"201 without created_at", 201, R"({"feedback":{"id":"f-3"}})", e::kServer, false},
        {"201 with an unreadable created_at", 201, R"({"feedback":{"id":"f-4","created_at":"yesterday"}})", e::kServer, false},
        {"201 as a text", 201, "stored", e::kServer, false},
        {"400 with its own code", 400, R"({"code":"invalid_email"})", e::kInvalidEmail, false},
        {"400 with a nested code", 400, R"({"error":{"code":"rate_limited"}})", e::kRateLimited, false},
        {"400 without a code", 400, "{}", e::kEmptyMessage, false},
        {"413 without a code", 413, "{}", e::kMessageTooLong, false},
        {"429 without a body", 429, "", e::kRateLimited, false},
        {"403 without a code", 403, R"({"message":"forbidden"})", e::kUnknown, false},
        {"502", 502, "Bad gateway", e::kServer, false},
        {"a text holding two codes", 400, "message_too_long or rate_limited", e::kRateLimited, false},
        {"a code of the backend's own", 422, R"({"code":"spam_suspected"})", "spam_suspected", false},
        {"204", 204, "", e::kUnknown, false},
    };
    for (const Case& c : cases) {
        const Result<FeedbackSubmissionReceipt> result = answered(c.status, c.body);
        EXPECT_EQ(result.isSuccess(), c.success) << c.name;
        // On failure the result's message is the error code itself, so one column serves for both
        // outcomes.
        EXPECT_EQ(result.isSuccess() ? result.value().feedbackId : result.message(), c.expected) << c.name;
    }
}

TEST_F(FeedbackRemoteDataSourceTest, NoAnswerInFifteenSecondsAndALostConnectionAreNetworkFailures) {
    FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    const int held = backend().faults().inject(FaultRule{.kind = FaultKind::timeout, .pathPrefix = kFeedbackPath});
    // Started without being awaited, so that the clock can be moved while the request hangs.
    auto slow = test::startTask(remote->submit(sampleSubmission()));
    // The request must be on its way before time moves, or the limit would not be measured on a
    // waiting request.
    ASSERT_TRUE(test::processEventsUntil([&] { return backend().requestLog().count("POST", kFeedbackPath) == 1; }));
    // One millisecond short of the 15000 limit the task must still be waiting; the single
    // millisecond added below ends it.
    clock.advance(14999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(slow->done);
    clock.advance(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return slow->done; }));
    EXPECT_EQ(slow->value->message(), e::kNetwork);
    EXPECT_TRUE(slow->value->exception());
    // Removed so that the next submission meets the dropped connection and not this held answer.
    backend().faults().remove(held);

    // Capturing starts only now, so the one failure line counted below belongs to the dropped
    // connection. It may name the failure but not quote the message or the address.
    test::LogCapture logs;
    backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection, .pathPrefix = kFeedbackPath});
    const Result<FeedbackSubmissionReceipt> dropped = await(remote->submit(sampleSubmission()));
    EXPECT_EQ(dropped.message(), e::kNetwork);
    EXPECT_EQ(logs.count(QStringLiteral("[Feedback] submit failed: ")), 1);
    EXPECT_FALSE(logs.contains(QStringLiteral("calendar could show")));
    EXPECT_FALSE(logs.contains(QStringLiteral("me@example.com")));
}

// The development function checks the body as the hosted one does, so a
// client that skipped its own checks still meets them.
TEST_F(FeedbackRemoteDataSourceTest, TheFunctionRefusesWhatTheHostedOneRefuses) {
    struct Case {
        const char* name;
        // Each change breaks one rule of an otherwise valid sample, so the code in the answer
        // points to that rule.
        std::function<void(FeedbackSubmission&)> change;
        QString code;
    };
    const Case cases[] = {
        {"blank message", [](FeedbackSubmission& s) { s.message = QStringLiteral(" "); }, e::kEmptyMessage},
        {"2001 units", [](FeedbackSubmission& s) { s.message = QString(2001, QLatin1Char('x')); }, e::kMessageTooLong},
        {"bad e-mail", [](FeedbackSubmission& s) { s.contactEmail = QStringLiteral("me@example"); }, e::kInvalidEmail},
        {"no consent", [](FeedbackSubmission& s) { s.contactConsent = false; }, e::kContactConsentRequired},
        {"no device", [](FeedbackSubmission& s) { s.deviceId.clear(); }, QStringLiteral("invalid_device_id")},
    };
    for (const Case& c : cases) {
        FeedbackSubmission submission = sampleSubmission();
        c.change(submission);
        // Goes directly to the data source, because the use case would stop a blank message before
        // it was sent.
        EXPECT_EQ(await(remote->submit(submission)).message(), c.code) << c.name;
    }
    EXPECT_TRUE(backend().rows(QStringLiteral("app_feedback")).empty());
}

TEST_F(FeedbackRemoteDataSourceTest, ADevicePastItsHourlyCountIsRateLimitedUntilTheHourHasPassed) {
    // The backend's clock reads this variable by reference, so assigning to it moves the backend's
    // time. All the sends before the change below happen at the same instant, 9:00.
    qint64 now = QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    backend().setClock([&now] { return now; });
    // Uses up the device's count exactly; the next submission is the first one over it.
    for (int i = 0; i < devbackend::kDevFeedbackPerDeviceHourly; ++i)
        ASSERT_TRUE(await(remote->submit(sampleSubmission()))) << i;
    EXPECT_EQ(await(remote->submit(sampleSubmission())).message(), e::kRateLimited);
    // A second device still gets through at the same moment, so the count is not shared between
    // devices.
    EXPECT_TRUE(await(remote->submit(sampleSubmission(QStringLiteral("device-2")))));
    // 60 * 60 * 1000 is 3600000 ms: exactly one hour after the earlier sends the device may submit
    // again.
    now += 60LL * 60 * 1000;
    EXPECT_TRUE(await(remote->submit(sampleSubmission())));
}

TEST_F(FeedbackRemoteDataSourceTest, NoCallerReachesTheStoredMessagesOverRest) {
    // A row has to be stored first; otherwise the empty answer below would prove nothing.
    ASSERT_TRUE(await(remote->submit(sampleSubmission())));
    const std::unique_ptr<BackendClient> user = signedInClient(QStringLiteral("reader@example.com"));
    // Reading gives a signed-in user an empty list and no error, whereas the insert is refused
    // with an exception.
    EXPECT_TRUE(await(user->from(QStringLiteral("app_feedback")).select().rows()).empty());
    EXPECT_THROW(await(user->from(QStringLiteral("app_feedback"))
                           .insert(Json{{"id", "x"}, {"type", "bug"}, {"message", "m"}, {"device_id", "d"}})
                           .execute()),
                 BackendError);
}

}  // namespace
}  // namespace quillet
