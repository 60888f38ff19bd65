// One same-day duplicate check, as the entry screens run it before a save,
// on ledgers of 1,000, 30,000 and 100,000 expenses: through the service
// (which reads only the target's local day), through the scan of every live
// expense that the check was first written with, and as a bare prepared
// statement reading the same day by column type followed by the same
// comparison. Ours and the bare read alternate and the full scans run
// after them, so both meet the same heap. Ratios to the bare read are
// printed on the last lines; the goal is under 10 ms at 100,000.
#include "platform/clock/local_time_zone_file.h"
#include "data/expense_database.h"
#include "features/batch/domain/duplicate_detection_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/paths/app_paths.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace quillet;
using namespace quillet::bench;

namespace {

constexpr qint64 kMinuteMs = 60000;
const qint64 kFirstDay = QDateTime(QDate(2021, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
// About five years of a ledger, whatever its size: a heavy ledger has many
// expenses a day, a light one a few a week.
constexpr qint64 kSpanMinutes = 5 * 365 * 24 * 60;

QList<Expense> activeExpensesBlocking() {
    QList<Expense> result;
    bool done = false;
    [](QList<Expense>& out, bool& finished) -> QCoro::Task<void> {
        out = co_await ExpenseDatabase::instance().getActiveExpenses();
        finished = true;
    }(result, done);
    while (!done) QCoreApplication::processEvents();
    return result;
}

void fillLedger(sqlite3* db, int count) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO expenses (store, amount, categoryId, date, items, deleted_at) "
                       "VALUES (?, ?, 'food', ?, '[]', ?)",
                       -1, &insert, nullptr);
    const char* stores[] = {"스타벅스 강남점", "GS25 역삼점", "이마트", "CU", "Mart"};
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_text(insert, 1, stores[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, 1000.0 + (i * 37) % 20000);
        sqlite3_bind_int64(insert, 3, kFirstDay + (qint64(i) * kSpanMinutes / count) * kMinuteMs);
        if (i % 50 == 0) sqlite3_bind_text(insert, 4, "2025-01-01T00:00:00.000", -1, SQLITE_STATIC);
        else sqlite3_bind_null(insert, 4);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The day's live expenses by a bare prepared statement, newest first, read
// by column type into the fields the check looks at.
QList<Expense> bareDayRead(sqlite3_stmt* statement, qint64 dayStart, qint64 dayEnd) {
    QList<Expense> day;
    sqlite3_bind_int64(statement, 1, dayStart);
    sqlite3_bind_int64(statement, 2, dayEnd);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Expense expense;
        expense.id = sqlite3_column_int64(statement, 0);
        expense.store = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                          sqlite3_column_bytes(statement, 1));
        expense.amount = sqlite3_column_double(statement, 2);
        expense.date = sqlite3_column_int64(statement, 3);
        day.append(expense);
    }
    sqlite3_reset(statement);
    return day;
}

}  // namespace

static void BM_DuplicateCheck(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    std::shared_ptr<Database> db = openBlocking();
    fillLedger(db->handle(), count);

    const DuplicateDetectionService service(QStringLiteral("원"), std::make_shared<ExpenseRepositoryImpl>());
    // A moment in the middle of the ledger, with an amount that is on the day
    // but no duplicate, so every check compares the whole day.
    const QDateTime target = QDateTime::fromMSecsSinceEpoch(kFirstDay + kSpanMinutes / 2 * kMinuteMs);
    const qint64 date = target.toMSecsSinceEpoch();
    const qint64 dayStart = target.date().startOfDay().toMSecsSinceEpoch();
    const qint64 dayEnd = target.date().addDays(1).startOfDay().toMSecsSinceEpoch();
    const QString store = QStringLiteral("스타벅스");
    const double amount = 999.0;

    sqlite3_stmt* bare = nullptr;
    sqlite3_prepare_v2(db->handle(),
                       "SELECT id, store, amount, date FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ? "
                       "ORDER BY date DESC",
                       -1, &bare, nullptr);

    std::vector<double> dayRead;
    std::vector<double> fullScan;
    std::vector<double> plain;
    // Ours and the bare read take turns going first, and the full scan (which
    // allocates and frees a record per live expense) runs apart, after both:
    // each side then meets the heap as the other left it.
    DuplicateCheckResult ours;
    DuplicateCheckResult bareResult;
    int round = 0;
    for (auto _ : state) {
        const auto timeOurs = [&] { dayRead.push_back(timeMs([&] { ours = service.checkDuplicate(date, store, amount); })); };
        const auto timeBare = [&] {
            plain.push_back(
                timeMs([&] { bareResult = service.checkDuplicateIn(bareDayRead(bare, dayStart, dayEnd), date, store, amount); }));
        };
        if (round++ % 2 == 0) {
            timeOurs();
            timeBare();
        } else {
            timeBare();
            timeOurs();
        }
        if (!(ours == bareResult)) state.SkipWithError("the day read and the bare read disagree");
    }
    for (int scan = 0; scan < round; ++scan) {
        DuplicateCheckResult scanned;
        fullScan.push_back(timeMs([&] { scanned = service.checkDuplicateIn(activeExpensesBlocking(), date, store, amount); }));
        if (!(ours == scanned)) state.SkipWithError("the day read and the full scan disagree");
    }
    sqlite3_finalize(bare);

    const std::string size = std::to_string(count) + " expenses";
    state.counters["day_read_ms"] = median(dayRead);
    state.counters["full_scan_ms"] = median(fullScan);
    state.counters["bare_ms"] = median(plain);
    ratios().add("day read / bare, " + size, median(dayRead), median(plain));
    ratios().add("full scan / bare, " + size, median(fullScan), median(plain));
    std::printf("%s: day read %.3f ms, full scan %.3f ms, bare %.3f ms\n", size.c_str(), median(dayRead),
                median(fullScan), median(plain));
    db.reset();
    forgetConnections();
}
BENCHMARK(BM_DuplicateCheck)->Arg(1000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    // The rule traces are debug lines; printing them would time the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ratios().print();
    return 0;
}
