// The refresh of shared expenses from the backend (on a thread of its own)
// into the local mirror, beside the plainest way to do the same work in this
// program: the same page requests and one prepared INSERT per row in one
// transaction.
//   1. a month of 1,500 rows into an empty mirror (goal <= 2x, longest stall < 50 ms);
//   2. the same month again, unchanged (goal <= 1.5x against the bare loop);
//   3. a group of 100,000 rows with 20,000 photo memos (goal <= 2x, stall < 50 ms);
//   4. the hide step for 10,000 vanished rows beside bare chunked UPDATEs (goal <= 1.5x).
// "--small" divides the group by ten. Compiled with the project; run by hand.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "features/shared_ledger/data/mirror_row_hider.h"
#include "features/shared_ledger/data/remote_page_reader.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/backend/table_query.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstring>

using namespace quillet;

namespace {

// These dates bound the request as well as the seeded month, so the rows written in main have to
// fall between them.
const QDate kMonthStart(2026, 3, 1);
const QDate kMonthEnd(2026, 3, 31);

// Every row has the category c-food, the one the group measurement asks countByCategoryId for
// later.
Json benchExpense(const QString& groupId, const QString& userId, int index, qint64 at) {
    return Json{{"group_id", toStd(groupId)},   {"cloud_id", toStd(QStringLiteral("exp-%1").arg(index))},
                {"shared_category_id", "c-food"}, {"created_by_user_id", toStd(userId)},
                {"store", "Mart"},               {"amount", 1000.0 + index % 5000},
                {"date", at},                    {"items", "[]"},
                {"source_device", "mobile"},     {"created_at", "2026-01-01T00:00:00.000Z"},
                {"updated_at", "2026-01-01T00:00:00.000Z"}, {"deleted_at", nullptr}};
}

// The bare loop: the same pages, one prepared insert per row, one transaction.
QCoro::Task<int> bareRefresh(BackendClient& client, QString groupId, std::optional<qint64> startMs, std::optional<qint64> endMs) {
    // The query comes from the repository's own windowQuery, so both sides ask the backend for the
    // same pages and differ in what they do with the rows. A missing bound leaves that side of the
    // window open.
    RemotePageReader::QueryOfPage pageQuery = SharedExpenseRepositoryImpl::windowQuery(&client, groupId, startMs, endMs);
    // All pages are in memory before the transaction opens, so no write lock is held while waiting
    // for the network.
    const std::vector<Json> rows = co_await RemotePageReader::readAll(std::move(pageQuery));
    std::shared_ptr<Database> db = co_await ExpenseDatabase::instance().database();
    db->transaction([&] {
        // Prepared once and reused for each row; OR REPLACE overwrites a row that collides on a
        // unique key. Nothing is compared with the mirror and no vanished row is hidden, which is
        // what makes this the bare side.
        Statement insert = db->prepare(QStringLiteral(
            "INSERT OR REPLACE INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date, cloud_id) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const Json& row : rows) {
            insert.bindAll({groupId, jsonString(row["shared_category_id"]), jsonString(row["created_by_user_id"]),
                            jsonString(row["store"]), row["amount"].get<double>(), row["date"].get<qint64>(),
                            jsonString(row["cloud_id"])});
            insert.step();
            insert.reset();
        }
    });
    co_return int(rows.size());
}

// One measurement: the total time of the work, and the longest stretch in which the event loop did
// not get to run.
struct Timed {
    double ms = 0;
    double stallMs = 0;
};

// Runs the work once on this thread. The gap meter starts before the timer, and the elapsed time
// is read before the meter is closed, so neither step adds to ms.
template <typename Work>
Timed timed(Work work) {
    bench::EventLoopGap gap;
    gap.start();
    QElapsedTimer timer;
    timer.start();
    work();
    Timed result{double(timer.nsecsElapsed()) / 1e6, 0};
    // The stretch since the last tick counts: a refresh that ends without
    // giving the loop back would otherwise hide its longest stall.
    gap.stopCountingTheLastStretch();
    result.stallMs = gap.longestGapMs();
    return result;
}

// Clears both tables for every group. It has to run before each measurement that should start from
// nothing, and must not run before the one that repeats the unchanged month.
void emptyMirror() {
    bench::openBlocking()->exec(QStringLiteral("DELETE FROM shared_expenses; DELETE FROM shared_expense_attachments"));
}

// Prints both sides and also hands them to the shared ratio list that main prints at the end. The
// goal is shown beside the ratio, not enforced.
void report(const char* label, const Timed& ours, const Timed& bare, double goal) {
    std::printf("%-40s %9.1f ms (longest stall %.1f ms)\n%-40s %9.1f ms (longest stall %.1f ms)\nratio %.2fx (goal <= %.1fx, stall < 50 ms)\n\n",
                label, ours.ms, ours.stallMs, "bare pages + prepared inserts", bare.ms, bare.stallMs, ours.ms / bare.ms, goal);
    bench::ratios().add(label, ours.ms, bare.ms);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int groupRows = 100000;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--small") == 0) groupRows /= 10;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    // Has to come before the first opening, so that the mirror is created in the temporary
    // directory and not in the user's own data.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    // Opened once here so that creating the file and its tables does not count in the first
    // measurement.
    bench::openBlocking();

    bench::BackendOnThread server;
    auto client = std::make_shared<BackendClient>(server.config(), std::make_unique<MemoryTokenStore>());
    bench::awaitBlocking([](BackendClient& c) -> QCoro::Task<void> {
        co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
    }(*client));
    const QString userId = client->auth().currentUser()->id;
    // Creates a group through the same remote call a client makes, under the signed-in user, and
    // returns its id. The rows seeded below need that id.
    const auto createGroup = [&](const char* name) {
        const Json created = bench::awaitBlocking([](BackendClient& c, QString groupName) -> QCoro::Task<Json> {
            Json args = Json::object();
            args["p_name"] = toStd(groupName);
            args["p_budget_type"] = std::string("monthly");
            args["p_period_start_date"] = nullptr;
            args["p_period_end_date"] = nullptr;
            co_return co_await c.rpcSingle(QStringLiteral("create_shared_ledger_group_v2"), std::move(args));
        }(*client, QString::fromLatin1(name)));
        return jsonString(created.value("group_id", Json()));
    };
    // Two groups share the remote tables, so the month read also has to pick its 1,500 rows out
    // from among those of the big group.
    const QString monthGroup = createGroup("Month");
    const QString bigGroup = createGroup("Big");
    server.onBackend([&] {
        const qint64 march = QDateTime(kMonthStart, QTime(0, 0)).toMSecsSinceEpoch();
        // At 1,700,000 ms apart, the last row lies 1499 * 1.7 million ms, about 29.5 days, after
        // the first. That is 30 March, inside the requested window.
        for (int i = 0; i < 1500; ++i)
            server.backend().writeRow(QStringLiteral("sync_shared_expenses"), benchExpense(monthGroup, userId, i, march + i * 1'700'000LL));
        const qint64 first = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        // The index starts at 10,000,000, so these cloud ids never meet exp-0 to exp-1499 of the
        // month. Half-hour steps spread 100,000 rows from January 2020 to mid-September 2025.
        for (int i = 0; i < groupRows; ++i)
            server.backend().writeRow(QStringLiteral("sync_shared_expenses"), benchExpense(bigGroup, userId, 10'000'000 + i, first + i * 1'800'000LL));
        // Memo i belongs to expense 10,000,000 + i, so the oldest fifth of the group's expenses
        // have one memo each: 20,000 for 100,000 rows.
        for (int i = 0; i < groupRows / 5; ++i)
            server.backend().writeRow(QStringLiteral("sync_shared_expense_attachments"),
                                      Json{{"group_id", toStd(bigGroup)}, {"cloud_id", toStd(QStringLiteral("memo-%1").arg(i))},
                                           {"expense_cloud_id", toStd(QStringLiteral("exp-%1").arg(10'000'000 + i))},
                                           {"file_name", toStd(QStringLiteral("memo-%1.jpg").arg(i))},
                                           {"created_at", "2026-01-01T00:00:00.000Z"}, {"deleted_at", nullptr}});
    });

    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    dependencies.client = client;
    dependencies.activity = std::make_shared<SharedActivityRepository>(client);
    SharedExpenseRepositoryImpl repository(std::move(dependencies));
    SharedExpenseAttachmentRepository memos(bigGroup, ExpenseDatabase::instance(), client);
    // The dates are turned into milliseconds by the repository's own helpers, so the bare side
    // does not draw the month's edges differently.
    const qint64 monthStartMs = SharedExpenseRepositoryImpl::startBoundOf(kMonthStart);
    const qint64 monthEndMs = SharedExpenseRepositoryImpl::endBoundOf(kMonthEnd);

    emptyMirror();
    const Timed monthOurs = timed([&] { bench::awaitBlocking(repository.getExpenses(monthGroup, kMonthStart, kMonthEnd)); });
    // Runs with no emptyMirror before it, since it measures a refresh that finds its rows already
    // in place. Moving a clear in between would turn it into a second first load.
    const Timed monthAgain = timed([&] { bench::awaitBlocking(repository.getExpenses(monthGroup, kMonthStart, kMonthEnd)); });
    emptyMirror();
    // Measured once and used for both month reports, so the unchanged month is also compared with
    // a full load into an empty mirror.
    const Timed monthBare = timed([&] { bench::awaitBlocking(bareRefresh(*client, monthGroup, monthStartMs, monthEndMs)); });
    report("month of 1,500 rows, empty mirror", monthOurs, monthBare, 2.0);
    report("the same month again, unchanged", monthAgain, monthBare, 1.5);

    emptyMirror();
    const Timed groupOurs = timed([&] {
        bench::awaitBlocking(repository.countByCategoryId(bigGroup, QStringLiteral("c-food")));
        bench::awaitBlocking(memos.getAllActiveGrouped());
    });
    emptyMirror();
    // Besides being timed, this run leaves the big group's live rows in the mirror, and the hide
    // step below works on them. Clearing the mirror after it would leave that step nothing to
    // hide.
    const Timed groupBare = timed([&] { bench::awaitBlocking(bareRefresh(*client, bigGroup, std::nullopt, std::nullopt)); });
    report("group refresh with its photo memos", groupOurs, groupBare, 2.0);

    // The hide step alone: 10,000 of the group's mirror rows have vanished.
    std::shared_ptr<Database> db = bench::openBlocking();
    QList<qint64> vanished;
    // The limit also fits the small run, whose group has exactly 10,000 rows.
    Statement ids = db->prepare(QStringLiteral("SELECT id FROM shared_expenses WHERE group_id = ? LIMIT 10000"));
    ids.bind(1, bigGroup);
    while (ids.step()) vanished.append(ids.columnInt64(0));
    // Makes the hidden rows live again, so the bare side starts from rows in the same state. It
    // runs between the two measurements and is not timed.
    const auto revive = [&] { db->execute(QStringLiteral("UPDATE shared_expenses SET deleted_at = NULL WHERE group_id = ?"), {bigGroup}); };
    // Timed once and not averaged, because a second run would meet rows that are already hidden.
    const double hideOurs = bench::microsOfOnce([&] {
        MirrorRowHider::hide(*db, QStringLiteral("shared_expenses"), vanished, QStringLiteral("2026-03-10T09:00:00.000"));
    });
    revive();
    const double hideBare = bench::microsOfOnce([&] {
        db->transaction([&] {
            // Takes the ids in groups of 500, with a shorter last one: 10,000 ids make 20 updates,
            // 1,200 would make 500, 500 and 200. Each statement then binds at most 502 values,
            // below the 999 that older SQLite builds accept.
            for (qsizetype from = 0; from < vanished.size(); from += 500) {
                QStringList marks;
                // The two stamps go first because bindAll follows the order of the question marks:
                // deleted_at, updated_at, then the ids.
                QVariantList values{QStringLiteral("2026-03-10T09:00:00.000"), QStringLiteral("2026-03-10T09:00:00.000")};
                for (qsizetype i = from; i < std::min<qsizetype>(from + 500, vanished.size()); ++i) {
                    marks << QStringLiteral("?");
                    values << vanished[i];
                }
                // Built anew for each chunk, since the number of question marks follows the
                // chunk's size.
                Statement update = db->prepare(QStringLiteral("UPDATE shared_expenses SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                                              "source_device = 'desktop' WHERE id IN (") +
                                               marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
                update.bindAll(values);
                update.execute();
            }
        });
    });
    bench::reportRatio("hide step, 10,000 vanished rows", hideOurs, "bare chunked UPDATEs", hideBare, 1.5);
    bench::ratios().print();
    bench::forgetConnections();
    return 0;
}
