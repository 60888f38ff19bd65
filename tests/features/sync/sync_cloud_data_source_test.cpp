/*
 * Tests the data source that talks to the backend's sync tables and desktop_sessions over HTTP.
 * Upserts are grouped by column set, cut into chunks and stamped with the signed-in user; reads
 * are paged and ordered by sync_version; deletions only set deleted_at. Much of it pins down how
 * failures look to the caller: an upsert answers 0 and reports to telemetry, a changed-rows read
 * throws, and a session check gives no value. Faults injected into the development backend and its
 * request log make these paths visible.
 */
#include "features/sync/data/sync_cloud_data_source.h"

#include "core/database/database.h"
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"

#include "platform/backend/backend_errors.h"
#include "support/log_capture.h"
#include "sync_test_env.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::LogCapture;

class SyncCloudDataSourceTest : public test::SyncTestBase {
protected:
    SyncCloudDataSource source() { return SyncCloudDataSource(*client, [] { return kDeviceId; }); }

    // Ids run c0, c1, c2 and so on. All rows have the same two columns, so they form a single
    // group when the payloads are built, and they fit the incomes table as well.
    static std::vector<Json> expenseRows(int count, const char* prefix = "c") {
        std::vector<Json> rows;
        for (int i = 0; i < count; ++i) rows.push_back(Json{{"cloud_id", std::string(prefix) + std::to_string(i)}, {"memo", "S"}});
        return rows;
    }
    // Puts live rows r0, r1 and so on directly on the backend, without passing through the data
    // source under test.
    void writeRows(const QString& table, int count) {
        for (int i = 0; i < count; ++i) {
            backend().writeRow(table, Json{{"user_id", toStd(userId)}, {"cloud_id", "r" + std::to_string(i)}, {"deleted_at", nullptr}});
        }
    }
};

TEST_F(SyncCloudDataSourceTest, UpsertsOfOneShapeGoInChunksOf200) {
    auto data = source();
    backend().requestLog().clear();
    // 450 rows make chunks of 200, 200 and 50, hence the three requests counted below.
    EXPECT_EQ(await(data.upsertRows(QStringLiteral("sync_expenses"), expenseRows(450))), 450);
    EXPECT_EQ(requests("POST", "/rest/v1/sync_expenses"), 3);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_expenses")).size(), 450u);

    // Writing the same rows again replaces them: the key is user + cloud id.
    EXPECT_EQ(await(data.upsertRows(QStringLiteral("sync_expenses"), expenseRows(450))), 450);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_expenses")).size(), 450u);
}

TEST_F(SyncCloudDataSourceTest, AFailedSecondChunkAnswersZeroAndKeepsTheFirst) {
    auto data = source();
    // nth = 2 lets the first POST through and refuses the second. The blanks around the code are
    // there to show that it is trimmed before it reaches telemetry.
    backend().faults().inject({.kind = devbackend::FaultKind::errorCode, .method = "POST", .pathPrefix = "/rest/v1/sync_expenses",
                               .status = 403, .code = QStringLiteral(" 42501 "), .nth = 2});
    LogCapture logs;
    // The answer is 0 although 200 rows were stored, so a caller cannot tell which rows arrived
    // and has to treat them all as unsent. Sending them again does no harm, since the same keys
    // are replaced.
    EXPECT_EQ(await(data.upsertRows(QStringLiteral("sync_expenses"), expenseRows(450))), 0);
    EXPECT_EQ(cloudRows(QStringLiteral("sync_expenses")).size(), 200u);
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncCloud] upsertRows(sync_expenses) failed: ")));
    ASSERT_EQ(telemetry.count(QStringLiteral("sync_push_failure")), 1);
    // Telemetry names the table without its "sync_" prefix.
    EXPECT_EQ(telemetry.events.back().properties, (Json{{"table", "expenses"}, {"error_type", "postgrest_42501"}}));
}

TEST_F(SyncCloudDataSourceTest, PayloadsGroupByColumnSetAndCarryTheSignedInUser) {
    const std::vector<Json> rows{Json{{"cloud_id", "a"}, {"memo", "x"}}, Json{{"cloud_id", "b"}},
                                 Json{{"memo", "y"}, {"cloud_id", "c"}}, Json{{"cloud_id", "d"}},
                                 Json{{"cloud_id", "e"}, {"memo", "z"}}};
    const auto chunks = SyncCloudDataSource::buildUpsertPayloads(rows, QStringLiteral("me"));
    // Rows a, c and e have cloud_id and memo, rows b and d only cloud_id. That gives one chunk of
    // three and one of two, in the order in which each shape first appears.
    ASSERT_EQ(chunks.size(), 2u);
    ASSERT_EQ(chunks[0].size(), 3u);
    EXPECT_EQ(chunks[0][1]["cloud_id"], "c");  // the column order within a row does not matter
    ASSERT_EQ(chunks[1].size(), 2u);
    for (const auto& chunk : chunks) {
        for (const Json& row : chunk) EXPECT_EQ(row["user_id"], "me");
    }
    // A user_id already in the row is overwritten, so a row left over from another account goes
    // out under the signed-in one.
    const auto foreign = SyncCloudDataSource::buildUpsertPayloads({Json{{"cloud_id", "a"}, {"user_id", "someone-else"}}}, QStringLiteral("me"));
    EXPECT_EQ(foreign[0][0]["user_id"], "me");
}

TEST_F(SyncCloudDataSourceTest, ErrorsAreClassifiedForTelemetry) {
    // A backend error with a code gives "postgrest_" and the trimmed code; the next case has an
    // empty code and gives the bare "postgrest".
    EXPECT_EQ(SyncCloudDataSource::classifyUpsertError(BackendError(403, QStringLiteral(" 42501 "), QStringLiteral("rls"))),
              QStringLiteral("postgrest_42501"));
    EXPECT_EQ(SyncCloudDataSource::classifyUpsertError(BackendError(500, QString(), QStringLiteral("x"))), QStringLiteral("postgrest"));
    EXPECT_EQ(SyncCloudDataSource::classifyUpsertError(AuthError(400, QStringLiteral("bad"), QStringLiteral("x"))),
              QStringLiteral("auth_exception"));
    // An error that is neither a backend nor an auth error is reported by its type name.
    EXPECT_EQ(SyncCloudDataSource::classifyUpsertError(TimeoutError(5)), QStringLiteral("TimeoutError"));
}

// The backend's tables refuse a column they do not have; every column of
// every local table, as the row mapping sends it, must be one of theirs.
TEST_F(SyncCloudDataSourceTest, EveryColumnTheDesktopSendsIsTakenByTheBackend) {
    auto data = source();
    for (const SyncTable& table : syncTables()) {
        SCOPED_TRACE(table.localTable.toStdString());
        Json local = Json::object();
        // The values are null because only the column names matter here. They come from the real
        // database, so a newly added local column is covered without touching this test.
        for (const QString& column : db->columnNames(table.localTable)) local[toStd(column)] = nullptr;
        // Tables that need a separate cloud id have integer ids locally; the others use their text
        // id.
        local["id"] = table.needsCloudId ? Json(7) : Json("row-1");
        local["deleted_at"] = "2026-12-15T10:00:00.000Z";
        // Singleton tables have their own mapping.
        const Json cloud = table.isSingleton ? SyncRowFormat::toCloudSingletonRecord(local)
                                             : SyncRowFormat::toCloudRow(table, local).row;
        EXPECT_EQ(await(data.upsertRows(table.cloudTable, {cloud})), 1) << dumpJson(cloud).toStdString();
        // Each table starts empty, so exactly one row shows that the upsert was really stored and
        // that front() below is that row.
        ASSERT_EQ(cloudRows(table.cloudTable).size(), 1u);
        // What the backend hands back becomes a local row again.
        const Json back = SyncRowFormat::fromCloudRow(table, cloudRows(table.cloudTable).front());
        for (auto it = back.begin(); it != back.end(); ++it) {
            // Every name coming back must be a local column. The one exception is cloud_id, which
            // not every local table has.
            EXPECT_TRUE(local.contains(it.key()) || it.key() == "cloud_id") << it.key();
        }
    }
}

TEST_F(SyncCloudDataSourceTest, SignedOutSendsNothing) {
    // This client never signs in. Each call then has its own way of saying nothing was done: 0, an
    // empty list, false or noAuth, and the request log stays empty.
    auto signedOut = newClient();
    SyncCloudDataSource data(*signedOut, [] { return kDeviceId; });
    backend().requestLog().clear();
    EXPECT_EQ(await(data.upsertRows(QStringLiteral("sync_incomes"), expenseRows(2))), 0);
    EXPECT_TRUE(await(data.getAllRows(QStringLiteral("sync_incomes"))).empty());
    EXPECT_FALSE(await(data.softDelete(QStringLiteral("sync_incomes"), QStringLiteral("x"))));
    EXPECT_EQ(await(data.validateSession())->status, SyncSessionStatus::noAuth);
    EXPECT_EQ(backend().requestLog().entries().size(), 0u);
    EXPECT_EQ(telemetry.events.back().properties, (Json{{"table", "incomes"}, {"error_type", "no_auth"}}));
}

TEST_F(SyncCloudDataSourceTest, PagedReadsAskForTheNextPageOnlyAfterAFullOne) {
    writeRows(QStringLiteral("sync_incomes"), 1000);
    writeRows(QStringLiteral("sync_payment_methods"), 1001);
    auto data = source();
    LogCapture logs;
    backend().requestLog().clear();
    EXPECT_EQ(await(data.getAllRows(QStringLiteral("sync_incomes"))).size(), 1000u);
    // Exactly 1000 rows fill the first page, so a second request is needed to learn that nothing
    // follows. 1001 rows also take two requests, the second bringing the last row.
    EXPECT_EQ(requests("GET", "/rest/v1/sync_incomes"), 2);
    // The extra empty page does not count as paging; the log line appears only when a second page
    // brought rows.
    EXPECT_FALSE(logs.contains(QStringLiteral("(paginated)")));
    const auto rows = await(data.getAllRows(QStringLiteral("sync_payment_methods")));
    EXPECT_EQ(rows.size(), 1001u);
    EXPECT_EQ(requests("GET", "/rest/v1/sync_payment_methods"), 2);
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncCloud] getAllRows(sync_payment_methods): 1001 rows (paginated)")));
    EXPECT_LT(rows.front()["sync_version"].get<qint64>(), rows.back()["sync_version"].get<qint64>());
    // The pages are joined in the backend's order, each row once.
    const auto outOfOrder = std::adjacent_find(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a["sync_version"].get<qint64>() >= b["sync_version"].get<qint64>();
    });
    EXPECT_EQ(outOfOrder, rows.end());
}

TEST_F(SyncCloudDataSourceTest, ChangedRowsIncludeSoftDeletesAfterTheCursor) {
    writeRows(QStringLiteral("sync_incomes"), 3);
    auto data = source();
    // The newest version before the deletions. A soft delete gives its row a higher one, which is
    // how r1 gets past the cursor.
    const qint64 cursor = cloudRows(QStringLiteral("sync_incomes")).back()["sync_version"].get<qint64>();
    EXPECT_TRUE(await(data.softDelete(QStringLiteral("sync_incomes"), QStringLiteral("r1"))));
    // Deleting a row the backend does not have counts as success, so a tombstone for a never-sent
    // row can be cleared instead of being retried for ever.
    EXPECT_TRUE(await(data.softDelete(QStringLiteral("sync_incomes"), QStringLiteral("no-such-row"))));
    const auto changed = await(data.getChangedRows(QStringLiteral("sync_incomes"), cursor));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["cloud_id"], "r1");
    EXPECT_TRUE(jsonString(changed[0]["deleted_at"]).endsWith(QLatin1Char('Z')));
    // Three rows minus the deleted one: a full read leaves soft-deleted rows out, while the read
    // of changes must report them so that other devices can delete too.
    EXPECT_EQ(await(data.getAllRows(QStringLiteral("sync_incomes"))).size(), 2u);

    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = "/rest/v1/sync_incomes", .status = 503});
    // A failed read throws instead of answering an empty list, which a caller would take for
    // "nothing changed".
    EXPECT_THROW(await(data.getChangedRows(QStringLiteral("sync_incomes"), 0)), BackendError);
}

TEST_F(SyncCloudDataSourceTest, SessionChecksAndExtension) {
    auto data = source();
    // No session row has been written yet, and a missing session counts as an expired one.
    EXPECT_EQ(await(data.validateSession())->status, SyncSessionStatus::sessionExpired);

    writeDesktopSession(60);
    const auto active = await(data.validateSession());
    ASSERT_TRUE(active && active->isActive());
    const auto extended = await(data.extendSession());
    ASSERT_TRUE(extended && extended->isActive());
    // Compared with the expiry read before the call, so an extension that left the time as it was
    // would fail.
    EXPECT_GT(*extended->expiresAt, *active->expiresAt);

    endDesktopSessions();
    // After the sessions are ended both calls answer sessionExpired: an extension prolongs a
    // running session but does not open a new one.
    EXPECT_EQ(await(data.validateSession())->status, SyncSessionStatus::sessionExpired);
    EXPECT_EQ(await(data.extendSession())->status, SyncSessionStatus::sessionExpired);

    // No answer is none, not an expiry.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = "/rest/v1/desktop_sessions", .status = 502});
    LogCapture logs;
    // An empty optional keeps a backend failure apart from a real expiry, so a passing 502 does
    // not look like the end of the session.
    EXPECT_FALSE(await(data.validateSession()).has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("[SyncCloud] validateSession failed: ")));
}

TEST_F(SyncCloudDataSourceTest, AnExpiredSessionIsNotRevived) {
    // The session row exists but its time has already run out, unlike the missing and the ended
    // session in the test before.
    writeDesktopSession(-1);
    auto data = source();
    EXPECT_EQ(await(data.validateSession())->status, SyncSessionStatus::sessionExpired);
    EXPECT_EQ(await(data.extendSession())->status, SyncSessionStatus::sessionExpired);
}

TEST_F(SyncCloudDataSourceTest, AnotherUsersRowsAreOutOfReach) {
    auto data = source();
    EXPECT_EQ(await(data.upsertRows(QStringLiteral("sync_incomes"), expenseRows(1))), 1);
    auto other = signedInClient(QStringLiteral("other@example.com"));
    SyncCloudDataSource otherData(*other, [] { return kDeviceId; });
    EXPECT_TRUE(await(otherData.getAllRows(QStringLiteral("sync_incomes"))).empty());
    // The answer is true just as for a row that does not exist, so it says nothing about another
    // user's data. The proof that nothing was touched is the null deleted_at read from the
    // backend.
    EXPECT_TRUE(await(otherData.softDelete(QStringLiteral("sync_incomes"), QStringLiteral("c0"))));
    EXPECT_TRUE(cloudRows(QStringLiteral("sync_incomes"))[0]["deleted_at"].is_null());
}

}  // namespace
}  // namespace quillet
