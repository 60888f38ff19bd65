// A shared ledger's statistics and month sources past their network waits,
// each beside the plainest way to do the same work in this program:
//   1. bucket sums of 52 weekly buckets over a year of 30,000 shared expenses
//      (the range cache warm) beside a bare pass that places each expense by
//      binary search over the sorted buckets, first-bucket rule kept (goal <= 1.5x);
//   2. the month store's load of a 2,000-row month from the mirror (no backend
//      refresh) beside a bare prepared read of the same rows, sorted (goal <= 2x, < 16 ms).
// "--expenses N" changes the year's size. Compiled with the project; run by hand.
#include "await_blocking.h"
#include "bench_support.h"
#include "core/rounding.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "features/shared_ledger/data/shared_ledger_month_store.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

const QString kBenchGroup = QStringLiteral("bench-group");

// A year of expenses held in memory: what the mirror answers after a pull.
struct YearOfSharedExpenses : SharedExpenseRepositoryImpl {
    using SharedExpenseRepositoryImpl::SharedExpenseRepositoryImpl;
    // Handed out whole, whatever range is asked for. Whoever fills it must keep it newest first
    // and inside the range the benchmark requests. Returning it is cheap because a QList shares
    // its data until one copy changes.
    QList<SharedExpense> year;
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString, QDate, QDate, bool) override {
        co_return Success<QList<SharedExpense>>{year};
    }
};

// The mirror read without the backend refresh.
struct MirrorOnlyExpenses : SharedExpenseRepositoryImpl {
    using SharedExpenseRepositoryImpl::SharedExpenseRepositoryImpl;
    // Whatever flag the caller passes, the base class receives false, so the month store can run
    // its usual load without starting a refresh.
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString group, QDate start, QDate end, bool) override {
        co_return co_await SharedExpenseRepositoryImpl::getExpenses(std::move(group), start, end, false);
    }
};

// Answers with a successful empty list, so a load goes on without incomes instead of ending in a
// failure.
struct NoSharedIncomes : UnavailableSharedIncomeRepository {
    QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString, std::optional<QDate>, std::optional<QDate>) override {
        co_return Success<QList<SharedIncome>>{{}};
    }
};

struct NoSharedIncomeCategories : UnavailableSharedIncomeCategoryRepository {
    QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString, bool) override {
        co_return Success<QList<SharedIncomeCategory>>{{}};
    }
};

// Sets the database and the activity log and leaves the other dependencies at their defaults. The
// database is a borrowed pointer to the program-wide instance.
SharedExpenseRepositoryImpl::Dependencies mirrorDependencies() {
    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    dependencies.activity = std::make_shared<SharedActivityRepository>(nullptr);
    return dependencies;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int yearCount = intOption(argc, argv, "--expenses", 30000);
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Collects something from each timed result and is printed at the end, so the compiler can't
    // discard the measured work as unused.
    qint64 checksum = 0;

    // 1. Bucket sums.
    const QDate yearStart(2025, 1, 6);  // a Monday
    QList<ExpenseDateBucket> weeks;
    // Bucket w runs from Monday 00:00 to Sunday 23:59:59.999, so neighbours neither overlap nor
    // leave a millisecond out. The last one, w = 51, covers 29 December 2025 to 4 January 2026.
    for (int w = 0; w < 52; ++w)
        weeks.append({yearStart.addDays(7 * w).startOfDay(), QDateTime(yearStart.addDays(7 * w + 6), QTime(23, 59, 59, 999))});
    const qint64 yearFirst = weeks.first().start.toMSecsSinceEpoch();
    const qint64 yearSpan = weeks.last().end.toMSecsSinceEpoch() - yearFirst;
    auto year = std::make_shared<YearOfSharedExpenses>(mirrorDependencies());
    const QString categories[] = {QStringLiteral("c-food"), QStringLiteral("c-home"), QStringLiteral("c-fun"), QStringLiteral("c-car")};
    for (int i = 0; i < yearCount; ++i) {
        SharedExpense e;
        e.id = i + 1;
        e.groupId = kBenchGroup;
        e.sharedCategoryId = categories[i % 4];
        // Every amount ends in a half, so the rounding has work to do on each row: 1000.5 counts
        // as 1001.
        e.amount = 1000.5 + i % 700;
        // Multiplying before dividing keeps the spacing even. Row 0 falls on the end of the last
        // bucket, row 15,000 of 30,000 on the middle of the span, and the last row about 17
        // minutes after the first start, so none lies outside the buckets.
        e.date = yearFirst + yearSpan - yearSpan * i / yearCount;  // newest first, as the mirror answers
        // One expense in seventeen is excluded from the budget, 1,765 of 30,000, so the skip in
        // the bare pass is exercised.
        e.isExcludedFromBudget = i % 17 == 0;
        year->year.append(e);
    }
    SharedLedgerStatsSource stats({}, year, kBenchGroup, std::make_shared<NoSharedIncomeCategories>(),
                                  std::make_shared<NoSharedIncomes>(), QStringLiteral("Other"));
    checksum += awaitBlocking(stats.getCategorySumsByBuckets(weeks)).value().size();  // warms the range cache
    const double ours = microsPerRun(20, [&] {
        checksum += awaitBlocking(stats.getCategorySumsByBuckets(weeks)).value().size();
    });
    // Fetched before the timing, so that the bare pass starts from rows already in the statistics'
    // own form and pays for neither the read nor the conversion.
    const QList<Expense> listed = awaitBlocking(stats.getExpensesByDateRange(weeks.first().start, weeks.last().end)).value();
    // Plain numbers for the binary search. Both lists are ascending because the weeks were
    // appended in order, and `upper_bound` depends on that.
    std::vector<qint64> starts, ends;
    for (const ExpenseDateBucket& week : weeks) {
        starts.push_back(week.start.toMSecsSinceEpoch());
        ends.push_back(week.end.toMSecsSinceEpoch());
    }
    const double bare = microsPerRun(20, [&] {
        QHash<QString, qint64> sums;
        for (const Expense& e : listed) {
            if (e.isExcludedFromBudget) continue;
            // Finds the first start later than the expense, so its bucket is the one before. A
            // date exactly on the start of week 1 gives the start of week 2, and so index 1. A
            // date before the first start has no bucket, and subtracting one there would wrap
            // around.
            const auto after = std::upper_bound(starts.begin(), starts.end(), e.date);
            if (after == starts.begin()) continue;
            const size_t index = size_t(after - starts.begin()) - 1;
            // The ends are inclusive: an expense in the last millisecond of a week still belongs
            // to it.
            if (e.date > ends[index]) continue;
            // The key joins bucket and category, as in "0/c-food", which makes at most 52 * 4 =
            // 208 sums. Each amount is rounded before it is added, so the totals stay whole
            // numbers.
            sums[QString::number(index) + QLatin1Char('/') + e.categoryId] += roundHalfAwayFromZero(e.amount);
        }
        checksum += sums.size();
    });
    std::printf("%d shared expenses, 52 weekly buckets\n", yearCount);
    std::printf("bucket sums %10.1f us, bare binary-search pass %10.1f us\n", ours, bare);
    ratios().add("shared bucket sums / bare pass (goal <= 1.5)", ours, bare);

    // 2. One month of 2,000 mirror rows.
    const QDate monthStart(2026, 3, 1);
    db->transaction([&] {
        Statement insert = db->prepare(QStringLiteral(
            "INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date, cloud_id, items) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, '[]')"));
        const qint64 first = monthStart.startOfDay().toMSecsSinceEpoch();
        // Rows lie 1,300,000 ms apart, so the last one falls about 30.1 days after the month's
        // start, still inside March.
        for (int i = 0; i < 2000; ++i) {
            insert.bindAll({kBenchGroup, categories[i % 4], QStringLiteral("user-1"), QStringLiteral("Mart %1").arg(i % 40),
                            1000.0 + i, first + qint64(i) * 1'300'000LL, QStringLiteral("exp-%1").arg(i)});
            insert.step();
            insert.reset();
        }
    });
    // These ids are the ones the mirror rows carry, so the store finds a category for each of the
    // 2,000 expenses.
    QList<SharedCategory> groupCategories;
    for (const QString& id : categories) {
        SharedCategory category;
        category.id = id;
        category.name = id;
        category.emoji = QStringLiteral("restaurant");
        groupCategories.append(category);
    }
    // The category callback holds its own copy of the list, since the store calls it later, during
    // the loads.
    SharedLedgerMonthStore store(
        std::make_shared<MirrorOnlyExpenses>(mirrorDependencies()), std::make_shared<NoSharedIncomes>(),
        [groupCategories](QString) -> QCoro::Task<Result<QList<SharedCategory>>> { co_return Success<QList<SharedCategory>>{groupCategories}; },
        std::make_shared<NoSharedIncomeCategories>(), kBenchGroup, &SharedLedgerMonthStore::separateCategoryLabel);
    // Noon on 17 March: a moment well inside the month, from which the store has to find the
    // month's bounds itself.
    const QDateTime anyMoment(monthStart.addDays(16), QTime(12, 0));
    const double month = microsPerRun(10, [&] { checksum += awaitBlocking(store.loadMonth(anyMoment)).value().items.size(); });
    // Prepared once, outside the timing. The upper date bound is exclusive, and the id settles the
    // order of rows with equal dates.
    Statement monthRows = db->prepare(QStringLiteral(
        "SELECT id, group_id, store, amount, date, shared_category_id, memo, payment_method_id, is_fixed_expense, "
        "is_installment, installment_months, installment_current, is_excluded_from_budget, cloud_id, created_at, imagePath, "
        "image_uploaded_at, image_purged_at FROM shared_expenses "
        "WHERE group_id = ? AND deleted_at IS NULL AND date >= ? AND date < ? ORDER BY date DESC, id DESC"));
    const qint64 from = monthStart.startOfDay().toMSecsSinceEpoch();
    const qint64 until = monthStart.addMonths(1).startOfDay().toMSecsSinceEpoch();
    // Binding, reading every column and the reset are all inside the timed part. Without the reset
    // the next run couldn't bind again.
    const double bareMonth = microsPerRun(10, [&] {
        monthRows.bindAll({kBenchGroup, from, until});
        checksum += readAllColumns(monthRows);
        monthRows.reset();
    });
    std::printf("month load  %10.1f us, bare mirror read %10.1f us\n", month, bareMonth);
    ratios().add("shared month load / bare read (goal <= 2, < 16 ms)", month, bareMonth);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    ratios().print();
    return 0;
}
