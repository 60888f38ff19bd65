// A member's read of one 1,000-row page of `sync_shared_expenses` (newest
// first, as the shared expense refresh pages them) in a group of 100,000
// rows, beside the same page of the personal `sync_expenses` of a user with
// 100,000 rows. The shared table's access rule asks the caller's membership
// once per request, not once per row, so the ratio should stay at or below
// 1.5. "--small" divides the stored rows by ten.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace quillet;

namespace {

// Not constexpr because main divides it for the small run. It has to stay at or above kPageRows,
// or the pages come back short; the small run keeps 10,000.
int kStoredRows = 100000;
constexpr int kPageRows = 1000;
constexpr int kRounds = 7;

// Builds the same row for either table. Only the owner column differs, so the two pages carry
// nearly equal payloads and the ratio reflects the reading, not the row size.
Json pageExpense(const char* ownerColumn, const QString& owner, int index) {
    // Rows lie one minute apart, so a higher index is a newer row. The LL suffix matters: as a
    // 32-bit int the product would overflow from index 35,792 on.
    const qint64 at = 1765000000000LL + index * 60000LL;
    return Json{{ownerColumn, toStd(owner)},     {"cloud_id", toStd(QStringLiteral("exp-%1").arg(index))},
                {"store", "Mart"},               {"amount", 1000.0 + index % 5000},
                {"date", at},                    {"source_device", "mobile"},
                {"created_at", "2026-01-01T00:00:00.000Z"}, {"updated_at", "2026-01-01T00:00:00.000Z"},
                {"deleted_at", nullptr}};
}

// Times the whole trip of a page, from building the request to holding the parsed rows, and takes
// the median so that one slow round does not decide the result.
double medianPageMs(BackendClient& client, const QString& table, const char* ownerColumn, const QString& owner) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        times.push_back(bench::timeMs([&] {
            const auto rows = bench::awaitBlocking([](BackendClient& c, QString t, QString column, QString o) -> QCoro::Task<std::vector<Json>> {
                // The range includes both ends, so 0 to 999 is 1,000 rows. Ordering by cloud_id
                // after date gives rows with equal dates a fixed order.
                co_return co_await c.from(t).select().eq(column, toStd(o)).order(QStringLiteral("date"), {.ascending = false})
                    .order(QStringLiteral("cloud_id")).range(0, kPageRows - 1).rows();
            }(client, table, QLatin1String(ownerColumn), owner));
            // A short page is reported but its time still counts, so a run that prints this line
            // has no usable ratio.
            if (int(rows.size()) != kPageRows) std::fprintf(stderr, "page of %zu rows\n", rows.size());
        }));
    }
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--small") == 0) kStoredRows /= 10;

    // Declared before the client, so it is destroyed after it and outlives its connections.
    bench::BackendOnThread server;
    auto client = std::make_unique<BackendClient>(server.config(), std::make_unique<MemoryTokenStore>());
    // The sign-up has to come first: the user id read below owns the personal rows, and the group
    // is created in this user's session, which the later reads also use.
    bench::awaitBlocking([](BackendClient& c) -> QCoro::Task<void> {
        co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
    }(*client));
    const QString userId = client->auth().currentUser()->id;
    const Json created = bench::awaitBlocking([](BackendClient& c) -> QCoro::Task<Json> {
        Json args = Json::object();
        args["p_name"] = std::string("Bench");
        co_return co_await c.rpcSingle(QStringLiteral("create_shared_ledger_group_v2"), std::move(args));
    }(*client));
    const QString groupId = jsonString(created.value("group_id", Json()));
    // The rows are written straight into the backend's store, not sent as client requests, which
    // keeps seeding 200,000 rows short. Both tables get the same indexes and so the same size.
    server.onBackend([&] {
        for (int i = 0; i < kStoredRows; ++i) {
            server.backend().writeRow(QStringLiteral("sync_expenses"), pageExpense("user_id", userId, i));
            Json shared = pageExpense("group_id", groupId, i);
            shared["created_by_user_id"] = toStd(userId);
            server.backend().writeRow(QStringLiteral("sync_shared_expenses"), shared);
        }
    });

    const double personalMs = medianPageMs(*client, QStringLiteral("sync_expenses"), "user_id", userId);
    const double sharedMs = medianPageMs(*client, QStringLiteral("sync_shared_expenses"), "group_id", groupId);
    std::printf("page of %d rows among %d: personal %.1f ms, shared %.1f ms, ratio %.2f (goal <= 1.5)\n", kPageRows, kStoredRows,
                personalMs, sharedMs, sharedMs / personalMs);
    return 0;
}
