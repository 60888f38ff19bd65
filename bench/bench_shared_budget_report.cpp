// A shared ledger's budget report source, each part beside the plainest way
// to do the same work in this program:
//   1. getReview of a 31-day cycle holding 3,000 of a group's 100,000 mirrored
//      expenses, its loads warm (the cached range, budget, categories and
//      category budgets), beside a bare SQL sum by category of the same range
//      (goal <= 2x);
//   2. listCycles over 19 years with 200 settings history rows, the history
//      and the earliest expense read from the development backend (on a
//      thread of its own), beside a bare read of those rows (goal <= 5x).
// "--expenses N" changes the group's size. Compiled with the project; run by hand.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "bench_support.h"
#include "base/json.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_budget_report_source.h"
#include "features/shared_ledger/data/shared_budget_repository_impl.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/backend/table_query.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

constexpr int kHistoryRows = 200;
constexpr int kCategoryCount = 12;
const QDate kReviewedMonth(2025, 3, 1);  // 31 days

// The expenses as the mirror holds them after a pull: the range read without the refresh.
struct MirroredSharedExpenses : SharedExpenseRepositoryImpl {
    using SharedExpenseRepositoryImpl::SharedExpenseRepositoryImpl;
    // The fourth argument is dropped and false goes to the base whatever the caller asks. The
    // backend is given a single expense of this group while the mirror holds all the others, so
    // the timed review has to read the mirror as it stands.
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString group, QDate start, QDate end, bool) override {
        co_return co_await SharedExpenseRepositoryImpl::getExpenses(std::move(group), start, end, false);
    }
};

// UTC text with milliseconds has a fixed width, as in 2025-03-01T09:00:00.000Z, so sorting it as
// text also sorts it by time.
QString benchUtcText(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    const int groupSize = intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    // Set before the database is first opened, so that its file belongs to the temporary folder
    // and goes away with it.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    // Takes in a number from each timed result and is printed at the end, so the work cannot be
    // dropped as unused.
    qint64 checksum = 0;

    BackendOnThread server;
    auto client = std::make_shared<BackendClient>(server.config(), std::make_unique<MemoryTokenStore>());
    // The lambda captures nothing and takes the client as a parameter. Captures live in the lambda
    // object, not in the coroutine's frame, so this form does not depend on how long the lambda
    // itself lives. Signing up comes first, since the group below is created by this user and
    // currentUser() is dereferenced for the id.
    awaitBlocking([](BackendClient& c) -> QCoro::Task<void> {
        co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
    }(*client));
    const Json created = awaitBlocking([](BackendClient& c) -> QCoro::Task<Json> {
        Json args = Json::object();
        args["p_name"] = "Home";
        args["p_budget_type"] = "monthly";
        args["p_period_start_date"] = nullptr;
        args["p_period_end_date"] = nullptr;
        co_return co_await c.rpcSingle(QStringLiteral("create_shared_ledger_group_v2"), std::move(args));
    }(*client));
    const QString group = jsonString(created.value("group_id", Json()));
    const QString userId = client->auth().currentUser()->id;

    // The backend: categories, 200 settings rows over 19 years, the budget, one expense 20 years old.
    const QDateTime now = Clock::current().now();
    server.onBackend([&] {
        devbackend::DevBackend& backend = server.backend();
        // The ids c0 to c11 must match the shared_category_id values of the mirror rows below. The
        // category budgets run from 40,000 to 51,000 and add up to 546,000, which is below the
        // monthly 900,000.
        for (int c = 0; c < kCategoryCount; ++c)
            backend.writeRow(QStringLiteral("sync_shared_categories"),
                             Json{{"group_id", toStd(group)}, {"cloud_id", toStd(QStringLiteral("c%1").arg(c))},
                                  {"name", toStd(QStringLiteral("Category %1").arg(c))}, {"emoji", "category"},
                                  {"sort_order", c}, {"budget_amount", 40000 + c * 1000}, {"deleted_at", nullptr}});
        const QDateTime firstSetting = now.addYears(-19);
        // The span from 19 years ago to one month ago, cut into 200 parts of roughly 34.5 days
        // each. The last row (h = 199) lies one part before the end, so every setting is in the
        // past.
        const qint64 settingStep = firstSetting.msecsTo(now.addMonths(-1)) / kHistoryRows;
        // Each row moves the start day on by one, from 1 to 28 and round again (h = 27 gives 28, h
        // = 28 gives 1), so neighbouring settings always differ. Stopping at 28 keeps the day
        // valid in every month, February included.
        for (int h = 0; h < kHistoryRows; ++h)
            backend.writeRow(QStringLiteral("sync_shared_budget_history"),
                             Json{{"group_id", toStd(group)}, {"cloud_id", toStd(QStringLiteral("h%1").arg(h))},
                                  {"budget", 900000}, {"start_day", h % 28 + 1}, {"use_last_day_of_month", 0},
                                  {"rollover_enabled", 0}, {"budget_type", "monthly"},
                                  {"created_at", toStd(benchUtcText(firstSetting.addMSecs(settingStep * h)))},
                                  {"deleted_at", nullptr}});
        // The loop variable is a copy, so the changes reach the backend only through writeRow.
        // Editing a row that already exists for the group keeps its other fields as they were;
        // other groups' rows are skipped.
        for (Json row : backend.rows(QStringLiteral("sync_shared_budgets"))) {
            if (jsonString(row.value("group_id", Json())) != group) continue;
            row["monthly_budget"] = 900000;
            row["start_day"] = 1;
            backend.writeRow(QStringLiteral("sync_shared_budgets"), row);
        }
        // One year older than the first settings row, so the earliest expense comes before any
        // setting. Its date is a number of milliseconds, unlike the text in created_at.
        backend.writeRow(QStringLiteral("sync_shared_expenses"),
                         Json{{"group_id", toStd(group)}, {"cloud_id", "e-oldest"}, {"shared_category_id", "c0"},
                              {"created_by_user_id", toStd(userId)}, {"store", "Mart"}, {"amount", 1000},
                              {"date", now.addYears(-20).toMSecsSinceEpoch()}, {"items", "[]"}, {"deleted_at", nullptr}});
    });

    // The mirror: the group's expenses at an even step, 3,000 in the reviewed month.
    const qint64 monthStartMs = kReviewedMonth.startOfDay().toMSecsSinceEpoch();
    // The first moment of April, used as an exclusive end.
    const qint64 monthEndMs = kReviewedMonth.addMonths(1).startOfDay().toMSecsSinceEpoch();
    // A 31-day month without a clock change has 2,678,400,000 ms, so the step is 892,800 ms, a
    // little under 15 minutes.
    const qint64 step = (monthEndMs - monthStartMs) / 3000;
    // Puts six tenths of the rows before the month. With 100,000 rows, row 60,000 falls exactly on
    // the month's start, rows 60,000 to 62,999 fill it, and row 63,000 lands on its exclusive end.
    // The remaining four tenths must hold 3,000 rows to fill the month, so that takes a group of
    // at least 7,500. Multiplying before dividing keeps the start on a whole number of steps for
    // such sizes.
    const qint64 firstMs = monthStartMs - step * qint64(groupSize) * 6 / 10;
    std::fprintf(stderr, "seeding %d mirror rows...\n", groupSize);
    // One transaction around all the inserts avoids a commit for each row, and the statement is
    // prepared once and used again.
    db->transaction([&] {
        Statement insert = db->prepare(QStringLiteral(
            "INSERT INTO shared_expenses (group_id, cloud_id, shared_category_id, created_by_user_id, store, amount, date, "
            "is_excluded_from_budget, items) VALUES (?, ?, ?, ?, 'Shop', ?, ?, ?, '[]')"));
        for (int i = 0; i < groupSize; ++i) {
            // Amounts are spread between 1000.5 and 50999.5: i = 7 gives 55433 % 50000 = 5433, so
            // 6433.5. Every 17th row is excluded from the budget, 176 of the 3,000 in the month.
            // As 17 and 12 share no factor, the excluded rows fall on all categories in turn.
            insert.bindAll({group, QStringLiteral("e%1").arg(i), QStringLiteral("c%1").arg(i % kCategoryCount), userId,
                            1000.5 + (i * 7919) % 50000, firstMs + step * i, i % 17 == 0 ? 1 : 0});
            insert.step();
            // A stepped statement must be reset before new values can be bound to it.
            insert.reset();
        }
    });

    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    dependencies.client = client;
    dependencies.activity = std::make_shared<SharedActivityRepository>(client);
    // All four repositories share one client, and the expense repository is the variant above that
    // skips the refresh. The dependencies are moved from here and must not be used afterwards.
    SharedBudgetReportSource source(std::make_shared<SharedBudgetRepositoryImpl>(ExpenseDatabase::instance(), client),
                                    std::make_shared<MirroredSharedExpenses>(std::move(dependencies)),
                                    std::make_shared<SharedCategoryRepository>(ExpenseDatabase::instance(), client),
                                    std::make_shared<SharedCustomBudgetRepository>(ExpenseDatabase::instance(), client), group);

    // 1. The review of a month, warm.
    const BudgetCycle march = BudgetCycleService::cycleContaining(kReviewedMonth.addDays(14).startOfDay(), 1);
    // An untimed first call, so that the loads are warm when timing starts; an error also shows up
    // here.
    const Result<MonthlyReviewEntity> first = awaitBlocking(source.getReview(march));
    if (first.isFailure()) std::fprintf(stderr, "review failed: %s\n", qPrintable(first.message()));
    const double review = microsPerRun(20, [&] { checksum += awaitBlocking(source.getReview(march)).value().totalSpent; });
    // The range is half open, so the row at midnight on 1 April is left out. Deleted and excluded
    // rows are filtered as well.
    CachedStatement sums = db->cached(QStringLiteral(
        "SELECT shared_category_id, SUM(amount) FROM shared_expenses WHERE group_id = ? AND deleted_at IS NULL "
        "AND is_excluded_from_budget = 0 AND date >= ? AND date < ? GROUP BY shared_category_id"));
    const double bareSums = microsPerRun(20, [&] {
        sums->bindAll({group, monthStartMs, monthEndMs});
        while (sums->step()) checksum += qint64(sums->columnDouble(1));
        // Leaves the cached statement ready for the next run's bindAll.
        sums->reset();
    });
    std::printf("review of %lld spent over %lld categories\n", qlonglong(first.valueOr({}).totalSpent),
                qlonglong(first.valueOr({}).topCategories.size()));
    reportRatio("warm review of a 31-day cycle (3,000 rows)", review, "bare SQL sum by category", bareSums, 2.0);

    // 2. The cycle list over 19 years.
    const Result<QList<BudgetCycle>> listed = awaitBlocking(source.listCycles(now));
    std::printf("%lld cycles listed\n", qlonglong(listed.valueOr({}).size()));
    const double cycles = microsPerRun(5, [&] { checksum += awaitBlocking(source.listCycles(now)).value().size(); });
    const double bareHistory = microsPerRun(5, [&] {
        // Reads the settings rows alone, without the earliest expense and without building any
        // cycles. The group id is taken by value, so the coroutine keeps its own copy while it
        // waits.
        const std::vector<Json> rows = awaitBlocking([](BackendClient& c, QString groupId) -> QCoro::Task<std::vector<Json>> {
            TableQuery query = c.from(QStringLiteral("sync_shared_budget_history"));
            query.select(QStringLiteral("start_day, use_last_day_of_month, created_at"))
                .eq(QStringLiteral("group_id"), toStd(groupId))
                .is(QStringLiteral("deleted_at"), IsValue::null)
                .order(QStringLiteral("created_at"));
            co_return co_await query.rows();
        }(*client, group));
        checksum += qint64(rows.size());
    });
    reportRatio("listCycles, 19 years and 200 settings rows", cycles, "bare read of the settings rows", bareHistory, 5.0);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    ratios().print();
    return 0;
}
