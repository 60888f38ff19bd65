// A shared group of 10,000 incomes over one year on the development backend
// (on a thread of its own): `getIncomes` of that year beside a bare loop of
// the same page requests with one prepared insert per row in one
// transaction (goal <= 2x), and `suggestSources` over the mirrored group as
// the user types a source letter by letter, beside the bare LIKE query
// (goal: under 16 ms a keystroke). `--incomes N` changes the group's size.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "shared_group_bench.h"
#include "bench_support.h"
#include "features/shared_ledger/data/shared_income_repository_impl.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/backend/table_query.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;

namespace {

// seedIncomes picks a name with `i % 8`, so the array and that modulus must change together.
// Several names contain an "s" or an "S", which gives the first keystrokes many matches.
const char* const kBenchSources[] = {"Salary", "Side project", "Dividends", "Interest", "Allowance", "Rental", "Refund", "Sales"};

// Writes the rows straight into the backend's table, so it has to run inside `server.onBackend`.
// `count` must be above zero because the step between dates is divided by it.
void seedIncomes(devbackend::DevBackend& backend, const QString& group, const QString& userId, int count) {
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    // Whole-number division keeps the last row inside the year. With 10,000 rows the step is
    // 31,536,000,000 / 10,000 = 3,153,600 ms, about 52.5 minutes.
    const qint64 step = (QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch() - start) / count;
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        row["group_id"] = toStd(group);
        // Padding to six digits makes text order equal to number order, so row 42 becomes
        // bench-income-000042 and sorts before row 100.
        row["cloud_id"] = toStd(QStringLiteral("bench-income-%1").arg(i, 6, 10, QLatin1Char('0')));
        row["created_by_user_id"] = toStd(userId);
        row["amount"] = 10000.0 + i % 500;
        row["date"] = start + qint64(i) * step;
        // The two remainders repeat together after 600 rows, which gives 600 different sources.
        // Row 121 becomes "Side project 121", one of the texts that the full typed query "Side
        // project 12" finds.
        row["source"] = toStd(QString::fromLatin1(kBenchSources[i % 8]) + QStringLiteral(" %1").arg(i % 300));
        row["is_fixed_income"] = 0;
        row["source_device"] = "mobile";
        backend.writeRow(QStringLiteral("sync_shared_incomes"), row);
    }
}

// The plainest pull: the same pages, each row bound into one prepared insert, one transaction.
QCoro::Task<int> barePull(BackendClient* client, QString group, qint64 from, qint64 until, Database* database) {
    std::vector<Json> snapshot;
    // Only a page with fewer than 1,000 rows ends the loop. A group of exactly 10,000 therefore
    // costs eleven requests, the last of them empty.
    for (int page = 0;; ++page) {
        TableQuery query = client->from(QStringLiteral("sync_shared_incomes"));
        // The second sort key gives incomes with equal dates a fixed order, so a page boundary
        // can't repeat or skip one. Both range bounds are inclusive: page 1 asks for rows 1000 to
        // 1999.
        query.select(SharedIncome::remoteColumns())
            .eq(QStringLiteral("group_id"), Json(toStd(group)))
            .gte(QStringLiteral("date"), Json(from))
            .lt(QStringLiteral("date"), Json(until))
            .order(QStringLiteral("date"), {false, NullsOrder::last})
            .order(QStringLiteral("cloud_id"), {true, NullsOrder::last})
            .range(page * 1000, page * 1000 + 999);
        std::vector<Json> rows = co_await query.rows();
        const bool full = rows.size() >= 1000;
        snapshot.insert(snapshot.end(), rows.begin(), rows.end());
        if (!full) break;
    }
    // The transaction opens after the last page has arrived, so it isn't held open across a
    // `co_await`.
    database->transaction([&] {
        // REPLACE works through the UNIQUE `cloud_id`: later rounds overwrite the rows of the
        // first instead of failing or doubling the table.
        Statement insert = database->prepare(QStringLiteral(
            "INSERT OR REPLACE INTO bare_incomes (group_id, cloud_id, created_by_user_id, amount, date, source) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const Json& row : snapshot) {
            insert.bindAll({group, jsonString(row["cloud_id"]), jsonString(row["created_by_user_id"]), jsonNumber(row["amount"]),
                            row["date"].get<qint64>(), jsonString(row["source"])});
            insert.step();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insert.reset();
        }
    });
    co_return int(snapshot.size());
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--incomes", 10000);
    // Dropping Qt's messages keeps log output out of the timings and the printed report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir folder;
    // Set before the database is opened, so that what goes into the support folder lands in a
    // temporary one. `folder` is declared before the server and the database and is therefore
    // removed after both are gone.
    AppPaths::setApplicationSupportFolderOverride(folder.path());

    bench::BackendOnThread server;
    const std::shared_ptr<BackendClient> client = bench::signedInBenchClient(server);
    const QString userId = client->auth().currentUser()->id;
    const std::optional<QString> created = bench::createBenchGroup(client);
    if (!created) return 1;
    const QString group = *created;
    // The lambda borrows local variables, which works because `onBackend` returns only after it
    // has run.
    server.onBackend([&] { seedIncomes(server.backend(), group, userId, count); });

    const std::shared_ptr<Database> database = bench::openBlocking();
    database->exec(QStringLiteral("CREATE TABLE bare_incomes (id INTEGER PRIMARY KEY, group_id TEXT, cloud_id TEXT UNIQUE, "
                                  "created_by_user_id TEXT, amount REAL, date INTEGER, source TEXT)"));
    // The repository uses `ExpenseDatabase::instance()` while the bare LIKE query reads
    // `shared_incomes` through `database`. The comparison needs both to reach the same data.
    SharedIncomeRepositoryImpl repository(ExpenseDatabase::instance(), client);
    const QDate first(2025, 1, 1);
    const QDate last(2025, 12, 31);
    std::printf("a group of %d incomes over one year\n\n", count);

    // The first read mirrors the year; the timed ones find it mirrored, as a user's next visit does.
    bench::awaitBlocking(repository.getIncomes(group, first, last));
    std::vector<double> ours;
    std::vector<double> bare;
    // The two ways take turns, so a slow spell of the machine touches both, and the median of
    // three drops one outlier.
    for (int round = 0; round < 3; ++round) {
        ours.push_back(bench::microsOfOnce([&] { bench::awaitBlocking(repository.getIncomes(group, first, last)); }));
        bare.push_back(bench::microsOfOnce([&] {
            // The upper bound is exclusive, so it is the start of 1 January 2026. Passing the
            // start of `last` itself would lose the incomes of 31 December.
            bench::awaitBlocking(barePull(client.get(), group, first.startOfDay().toMSecsSinceEpoch(),
                                          last.addDays(1).startOfDay().toMSecsSinceEpoch(), database.get()));
        }));
    }
    bench::reportRatio("getIncomes of a year", bench::median(ours), "bare pages + one prepared insert a row", bench::median(bare), 2.0);

    // Typing "Side project 12" a letter at a time.
    const QString typed = QStringLiteral("Side project 12");
    double slowest = 0;
    double slowestBare = 0;
    // Prepared once, outside the timing. The leading % in the pattern rules out an index range on
    // `source`, so SQLite tests rows one by one until it has five matches.
    Statement like = database->prepare(QStringLiteral(
        "SELECT source FROM shared_incomes WHERE group_id = ? AND deleted_at IS NULL AND source LIKE ? LIMIT 5"));
    // Fifteen queries, from "S" to the whole text. The slowest one is kept rather than a median,
    // since the goal holds for a single keystroke.
    for (int length = 1; length <= typed.size(); ++length) {
        const QString query = typed.left(length);
        slowest = std::max(slowest, bench::microsOfOnce([&] { bench::awaitBlocking(repository.suggestSources(group, query)); }));
        slowestBare = std::max(slowestBare, bench::microsOfOnce([&] {
            like.bindAll({group, QString(QLatin1Char('%') + query + QLatin1Char('%'))});
            bench::readAllColumns(like);
            like.reset();
        }));
    }
    std::printf("%-44s %12.1f us\n%-44s %12.1f us\nratio %.2fx (goal: under 16000 us a keystroke)\n\n",
                "suggestSources, slowest keystroke", slowest, "bare LIKE query, slowest keystroke", slowestBare, slowest / slowestBare);
    bench::ratios().add("suggestSources, slowest keystroke", slowest, slowestBare);
    bench::ratios().print();
    // The exit status follows the keystroke goal alone; the ratio of `getIncomes` is reported
    // without changing it.
    return slowest < 16000 ? 0 : 1;
}
