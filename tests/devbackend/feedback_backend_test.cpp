/*
 * Runs the shared feedback access table against the development backend through its REST client,
 * once for each combination of caller and operation. Both clients live through the whole loop, and
 * each case reduces to a row count and an error code, which are compared with the table's entry.
 */
#include "feedback_access_cases.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/table_query.h"
#include "support/dev_backend_fixture.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using namespace feedback_access;

class FeedbackBackendTest : public test::DevBackendFixture {};

TEST_F(FeedbackBackendTest, EveryCallerReachesWhatTheFeedbackAccessTableSays) {
    // The seeded row gives the read cases something to hide: 0 rows then means filtered out, not
    // an empty table.
    backend().writeRow(QStringLiteral("app_feedback"), Json{{"id", "seeded"}, {"type", "bug"}, {"message", "m"}, {"device_id", "d"}});
    const std::unique_ptr<BackendClient> signedOut = newClient();
    const std::unique_ptr<BackendClient> user = signedInClient(QStringLiteral("feedback-reader@example.com"));
    for (const FeedbackAccessCase& access : kFeedbackAccessCases) {
        BackendClient& client = access.caller == FeedbackCaller::user ? *user : *signedOut;
        int rows = 0;
        QString code;
        // A refusal throws before rows is assigned, so a refused case keeps rows at 0 and only
        // code changes.
        try {
            if (access.op == FeedbackOp::read) {
                rows = int(await(client.from(QStringLiteral("app_feedback")).select().rows()).size());
            } else {
                rows = await(client.from(QStringLiteral("app_feedback"))
                                 .insert(Json{{"id", "probe"}, {"type", "bug"}, {"message", "m"}, {"device_id", "d"}})
                                 .execute());
            }
        } catch (const BackendError& error) {
            code = error.code();
        }
        const QString label = QStringLiteral("case %1").arg(int(&access - kFeedbackAccessCases));
        EXPECT_EQ(rows, access.rows) << label.toStdString();
        EXPECT_EQ(code, QString::fromLatin1(access.code)) << label.toStdString();
    }
}

}  // namespace
}  // namespace quillet
