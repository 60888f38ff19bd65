// The category budgets in force on a day, over 5,000 budget history rows of
// 40 categories spread across 8 years: getCategoryBudgetsAtDate (the backend
// read, the rows written to the mirror, the vanished rows hidden, the newest
// row per category), beside a bare read of the same rows from the same
// backend with a plain newest-per-category pass. Goal: at most 2x.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"
#include "base/json.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace quillet;

namespace {

// Over 40 categories this makes 125 rows each.
constexpr int kHistoryRows = 5000;
constexpr int kCategories = 40;
constexpr int kRounds = 7;
const QDate kFirstDay(2018, 1, 1);
const QDate kAskedDay(2025, 12, 31);

// Keeps the row with the greatest created_at for each category. The times are compared as text,
// which works because they are all UTC in one fixed-width format. A null budget is stored as an
// empty optional under its key, so "no budget set" stays different from a category with no rows at
// all.
QHash<QString, std::optional<qint64>> bareNewestPerCategory(const std::vector<Json>& rows) {
    QHash<QString, QPair<QString, std::optional<qint64>>> newest;
    for (const Json& row : rows) {
        const QString key = jsonString(row["shared_category_id"]);
        const QString at = jsonString(row["created_at"]);
        const auto it = newest.find(key);
        // On equal times the row met first stays. The query below sorts newest first, so a
        // category's first row wins and its older ones are passed over here.
        if (it != newest.end() && it->first >= at) continue;
        newest.insert(key, {at, row["budget_amount"].is_null() ? std::nullopt : std::optional<qint64>(row["budget_amount"].get<qint64>())});
    }
    // Drops the times, which served only for the comparison, so the result has the same type as
    // the repository's answer and can be compared directly.
    QHash<QString, std::optional<qint64>> budgets;
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) budgets.insert(it.key(), it->second);
    return budgets;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A mirror of this run's group alone: a file kept from earlier runs would
    // hold their groups' rows too, and every run would read more.
    QTemporaryDir folder;
    // Has to come before the database is first opened, or the mirror would not start empty in this
    // folder.
    AppPaths::setApplicationSupportFolderOverride(folder.path());

    bench::BackendOnThread server;
    auto client = std::make_shared<BackendClient>(server.config(), std::make_unique<MemoryTokenStore>());
    QString groupId;
    // The group id comes back through a reference. That holds because awaitBlocking returns only
    // when the coroutine has finished, and groupId outlives the call.
    bench::awaitBlocking([](BackendClient& c, QString& group) -> QCoro::Task<void> {
        co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
        Json args = Json::object();
        args["p_name"] = "Bench";
        args["p_budget_type"] = "monthly";
        args["p_period_start_date"] = nullptr;
        args["p_period_end_date"] = nullptr;
        const Json answer = co_await c.rpc(QStringLiteral("create_shared_ledger_group_v2"), std::move(args));
        // Accepts the answer either as a list of rows, taking the first, or as a single object.
        const Json row = answer.is_array() ? answer.front() : answer;
        group = jsonString(row["group_id"]);
    }(*client, groupId));

    std::fprintf(stderr, "seeding %d history rows...\n", kHistoryRows);
    server.onBackend([&] {
        // Both ends are in UTC, so no clock change alters the length: 2,921 days, or 252,374,400
        // seconds.
        const qint64 span = QDateTime(kFirstDay, QTime(0, 0), QTimeZone::utc()).secsTo(QDateTime(kAskedDay, QTime(0, 0), QTimeZone::utc()));
        for (int i = 0; i < kHistoryRows; ++i) {
            // Rows are about 14 hours apart. The multiplication comes first so that the division's
            // rounding does not build up. The last row (i = 4999) falls on 30 December 2025,
            // before the asked day.
            const QDateTime at = QDateTime(kFirstDay, QTime(0, 0), QTimeZone::utc()).addSecs(span * i / kHistoryRows);
            const std::string text = toStd(at.toString(Qt::ISODateWithMs));
            // Row i belongs to category i % 40, so the newest rows of all categories are i = 4960
            // to 4999. Of these, 4961, 4972, 4983 and 4994 divide by 11 and have a null budget.
            // Categories 1, 12, 23 and 34 therefore end without a budget, and the comparison below
            // covers that case as well.
            Json row{{"cloud_id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                     {"group_id", toStd(groupId)},
                     {"shared_category_id", toStd(QStringLiteral("category-%1").arg(i % kCategories))},
                     {"budget_amount", i % 11 == 0 ? Json() : Json(10000 + i)},
                     {"source_device", "desktop"},
                     {"created_at", text},
                     {"updated_at", text},
                     {"deleted_at", nullptr}};
            server.backend().writeRow(QStringLiteral("sync_shared_category_budget_history"), row);
        }
    });

    SharedCategoryRepository repository(ExpenseDatabase::instance(), client);
    const std::shared_ptr<Database> db = bench::openBlocking();
    QHash<QString, std::optional<qint64>> oursAnswer, bareAnswer;
    const auto ours = [&] {
        bench::awaitBlocking([](SharedCategoryRepository& r, QString group,
                                QHash<QString, std::optional<qint64>>& answer) -> QCoro::Task<void> {
            // On failure the answer keeps its earlier value. After the first call that is an empty
            // hash, so the size check below ends the run.
            const auto result = co_await r.getCategoryBudgetsAtDate(kAskedDay, group);
            if (result.isFailure()) std::fprintf(stderr, "%s\n", qPrintable(result.message()));
            else answer = result.value();
        }(repository, groupId, oursAnswer));
    };
    const auto bare = [&] {
        bench::awaitBlocking([](BackendClient& c, QString group,
                                QHash<QString, std::optional<qint64>>& answer) -> QCoro::Task<void> {
            OrderOptions newestFirst;
            newestFirst.ascending = false;
            // The created_at bound lies after the newest seeded row, so it drops none of the
            // 5,000. The order is what lets the pass over the rows settle each category at its
            // first row.
            TableQuery query = c.from(QStringLiteral("sync_shared_category_budget_history"));
            query.select(QStringLiteral("cloud_id, group_id, shared_category_id, budget_amount, deleted_at, created_at, updated_at"))
                .eq(QStringLiteral("group_id"), toStd(group))
                .is(QStringLiteral("deleted_at"), IsValue::null)
                .lte(QStringLiteral("created_at"), "2025-12-31T14:59:59.999Z")
                .order(QStringLiteral("created_at"), newestFirst);
            const std::vector<Json> rows = co_await query.rows();
            answer = bareNewestPerCategory(rows);
        }(*client, groupId, bareAnswer));
    };
    ours();  // the first call writes the mirror rows; later calls find them as they came
    bare();
    bench::settleWriteAheadLog(*db);  // no checkpoint of that first write beside the timed calls
    // The hashes are equal only if they have the same categories with the same budgets, null
    // matching null. The size check is needed too, because two empty answers would also be equal.
    if (oursAnswer != bareAnswer || oursAnswer.size() != kCategories) {
        std::fprintf(stderr, "the answers differ (%lld and %lld categories)\n", qlonglong(oursAnswer.size()),
                     qlonglong(bareAnswer.size()));
        return 1;
    }
    std::vector<double> oursMs, bareMs;
    for (int round = 0; round < kRounds; ++round) {
        // Both sides are timed in turn within each round, so a slow spell of the machine tends to
        // touch both. The median of seven is the fourth value in order, which a single outlier
        // hardly moves.
        oursMs.push_back(bench::timeMs(ours));
        bareMs.push_back(bench::timeMs(bare));
    }
    bench::reportRatio("getCategoryBudgetsAtDate, 5,000 rows (ms)", bench::median(oursMs),
                       "bare read + newest per category (ms)", bench::median(bareMs), 2.0);
    bench::ratios().print();
    return 0;
}
