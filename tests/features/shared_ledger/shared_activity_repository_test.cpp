/*
 * Runs SharedActivityRepository against the development backend as one signed-in account that has
 * created a group. The first test plants log rows directly and reads them through fetch, checking
 * order, the cap, dropped rows and an error answer. The second calls record and inspects the
 * stored rows, then covers a refused write and a signed-out client, where nothing may be stored.
 * The phone and the repository share one client, so both act under the same user id.
 */
#include "features/shared_ledger/data/shared_activity_repository.h"

#include "platform/backend/auth_client.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/phone_simulator.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

const QString kActivity = QStringLiteral("sync_shared_activity");

class SharedActivityRepositoryTest : public test::DevBackendFixture {
protected:
    // The base has to be set up first, because signing in and creating the group already talk to
    // its backend.
    void SetUp() override {
        DevBackendFixture::SetUp();
        mine = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("me@example.com")));
        group = await(mine->createSharedGroup(QStringLiteral("Home")));
        // The desktop's client of the same account (the phone object keeps it alive).
        me = std::shared_ptr<BackendClient>(std::shared_ptr<void>(), &mine->client());
        repository = std::make_unique<SharedActivityRepository>(me);
    }
    // A higher index is a newer row: each step adds 60'000 ms to created_at, so a50 lies one
    // minute after a49.
    Json logRow(int index, const char* action = "added") {
        return Json{{"id", toStd(QStringLiteral("a%1").arg(index))}, {"group_id", toStd(group)},
                    {"actor_user_id", toStd(mine->userId())}, {"action", action}, {"target_kind", "expense"},
                    {"created_at", toStd(test::PhoneSimulator::utcText(1'700'000'000'000LL + index * 60'000LL))}};
    }

    // Members are destroyed in reverse order, so the repository and `me`, which owns nothing
    // itself, go before the phone that holds the client.
    std::unique_ptr<test::PhoneSimulator> mine;
    std::shared_ptr<BackendClient> me;
    QString group;
    std::unique_ptr<SharedActivityRepository> repository;
};

TEST_F(SharedActivityRepositoryTest, FetchGivesTheNewestHundredAndSkipsUnreadableRows) {
    // Row 149 has a known action in the wrong letter case and row 148 an action that fetch does
    // not accept.
    for (int i = 0; i < 150; ++i) backend().writeRow(kActivity, logRow(i, i == 149 ? "Moved_In" : i == 148 ? "shared" : "added"));
    // Writing an existing id again replaces that row, so there are still 150. Row 147 gets a good
    // action but an actor of two spaces, which makes it the third unreadable one.
    Json blankActor = logRow(147, "moved_in");
    blankActor["actor_user_id"] = "  ";
    backend().writeRow(kActivity, blankActor);
    // Row 146 becomes the newest readable row, with an action different from the rows below it, so
    // the first result also proves that the action is parsed.
    backend().writeRow(kActivity, logRow(146, "moved_in"));

    const auto fetched = await(repository->fetch(group));
    ASSERT_TRUE(fetched.isSuccess()) << fetched.message().toStdString();
    // Rows 149 down to 50 are read; the three unreadable among them are dropped.
    ASSERT_EQ(fetched.value().size(), 97);
    EXPECT_EQ(fetched.value()[0].id, "a146");
    EXPECT_EQ(fetched.value()[0].action, SharedActivityAction::movedIn);
    EXPECT_EQ(fetched.value().back().id, "a50");
    // Strictly falling times show newest first without duplicates.
    for (qsizetype i = 1; i < fetched.value().size(); ++i)
        EXPECT_GT(fetched.value()[i - 1].createdAt, fetched.value()[i].createdAt);
    // The cap is part of the request, so rows are dropped after it was applied: 100 - 3 = 97, with
    // no older rows fetched to fill up.
    EXPECT_TRUE(backend().requestLog().entries().back().query.contains("limit=100")) << backend().requestLog().entries().back().query.toStdString();

    const int fault = backend().faults().inject({devbackend::FaultKind::errorCode, {}, QStringLiteral("/rest/v1/sync_shared_activity"),
                                                 400, QStringLiteral("22P02"), QStringLiteral("bad request")});
    const auto refused = await(repository->fetch(group));
    EXPECT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.message().contains("bad request")) << refused.message().toStdString();
    // The failure text passes on the backend's message but must not carry the session's token.
    EXPECT_FALSE(refused.message().contains(mine->client().auth().currentSession()->accessToken));
    backend().faults().remove(fault);
}

TEST_F(SharedActivityRepositoryTest, RecordWritesOneRowAndNeverFails) {
    // Before 1970, with a fraction of a millisecond: the earlier millisecond.
    const Instant early = Instant::fromMicrosecondsSinceEpoch(-1'500);
    // The null store name and the empty target id are both passed to see that their keys are left
    // out of the row.
    await(repository->record(SharedActivityAction::deleted, early, group, QString(), QStringLiteral(""), 1200.5));
    std::vector<Json> rows = backend().rows(kActivity);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["action"], "deleted");
    EXPECT_EQ(rows[0]["actor_user_id"], toStd(mine->userId()));
    EXPECT_EQ(rows[0]["target_kind"], "expense");
    // -1'500 microseconds are -1.5 ms, which rounds down to -2; cutting off the fraction would
    // give -1.
    EXPECT_EQ(rows[0]["summary_date"], -2);
    EXPECT_EQ(rows[0]["summary_amount"], 1200.5);
    EXPECT_FALSE(rows[0].contains("summary_store"));
    EXPECT_FALSE(rows[0].contains("target_cloud_id"));

    await(repository->record(SharedActivityAction::movedIn, Instant::fromMillisecondsSinceEpoch(1'700'000'000'123), group,
                             QStringLiteral(" Mart "), QStringLiteral("e-1"), 3000));
    rows = backend().rows(kActivity);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["action"], "moved_in");
    // The store name is kept as given, with its outer spaces.
    EXPECT_EQ(rows[1]["summary_store"], " Mart ");
    EXPECT_EQ(rows[1]["target_cloud_id"], "e-1");
    EXPECT_EQ(rows[1]["summary_date"], 1'700'000'000'123LL);

    // Refused (not a member of that group): only a log line.
    test::LogCapture log;
    await(repository->record(SharedActivityAction::added, early, QStringLiteral("someone-elses"), QStringLiteral("A"), std::nullopt, 1));
    EXPECT_TRUE(log.contains(QStringLiteral("[SharedActivity] 기록 실패 (무시): "))) << log.lines().join('\n').toStdString();
    // The count is still 2, so the refused write left no row behind.
    EXPECT_EQ(backend().rows(kActivity).size(), 2u);

    // Signed out: no request and no line.
    SharedActivityRepository signedOut{std::shared_ptr<BackendClient>(newClient())};
    // The setup's requests and the refusal's log line would otherwise be counted against the
    // signed-out call.
    backend().requestLog().clear();
    log.clear();
    await(signedOut.record(SharedActivityAction::added, early, group, QStringLiteral("A"), std::nullopt, 1));
    EXPECT_TRUE(backend().requestLog().entries().empty());
    EXPECT_FALSE(log.contains(QStringLiteral("SharedActivity")));
}

}  // namespace
}  // namespace quillet
