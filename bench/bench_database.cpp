// Opening and migrating the local database on a heavy user's file, and the
// one-month read that the ledger screens run, each beside the same SQL run
// bare through sqlite3_exec in this program.
#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "core/database/database_helper.h"
#include "data/expense_database.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace quillet;

namespace {
constexpr int kExpenses = 100000;
constexpr qint64 kDayMs = 86400000;
constexpr qint64 kFirstDay = 1577836800000;  // 2020-01-01

// A version-1 file: the two oldest tables and 100,000 expenses over ~5 years.
void writeVersionOneFile(const QString& path) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE categories (id TEXT PRIMARY KEY, name TEXT NOT NULL, emoji TEXT NOT NULL, "
                 "sortOrder INTEGER NOT NULL, isDefault INTEGER NOT NULL DEFAULT 0, budget_amount INTEGER);"
                 "CREATE TABLE expenses (id INTEGER PRIMARY KEY AUTOINCREMENT, store TEXT NOT NULL, "
                 "amount REAL NOT NULL, categoryId TEXT NOT NULL, date INTEGER NOT NULL, originalText TEXT, "
                 "imagePath TEXT, items TEXT, memo TEXT, is_refunded INTEGER NOT NULL DEFAULT 0, "
                 "is_fixed_expense INTEGER NOT NULL DEFAULT 0, fixed_expense_id TEXT, "
                 "is_installment INTEGER NOT NULL DEFAULT 0, installment_months INTEGER, installment_current INTEGER, "
                 "installment_group_id TEXT, created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                 "updated_at TEXT NOT NULL DEFAULT (datetime('now')));"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO expenses (store, amount, categoryId, date, imagePath, items) VALUES (?, ?, ?, ?, ?, '[]')",
                       -1, &insert, nullptr);
    for (int i = 0; i < kExpenses; ++i) {
        sqlite3_bind_text(insert, 1, "Store", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, 1000.0 + i % 50000);
        sqlite3_bind_text(insert, 3, "food", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 4, kFirstDay + qint64(i) * (kDayMs * 1800 / kExpenses));
        if (i % 10 == 0) sqlite3_bind_text(insert, 5, "/data/app/receipts/r.jpg", -1, SQLITE_STATIC);
        else sqlite3_bind_null(insert, 5);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Folder {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("expense_database.db")); }
    Folder() { AppPaths::setApplicationSupportFolderOverride(dir.path()); }
};

void forgetConnections() {
    ExpenseDatabase::instance().reset();
    DatabaseHelper::instance().reset();
    DatabaseFactory::instance().forgetAll();
}

std::shared_ptr<Database> openBlocking() {
    std::shared_ptr<Database> result;
    bool done = false;
    [](std::shared_ptr<Database>& out, bool& finished) -> QCoro::Task<void> {
        out = co_await ExpenseDatabase::instance().database();
        finished = true;
    }(result, done);
    while (!done) QCoreApplication::processEvents();
    return result;
}

const char* kMonthSql =
    "SELECT * FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ? ORDER BY date DESC";
const qint64 kMonthStart = kFirstDay + 1000 * kDayMs;
const qint64 kMonthEnd = kMonthStart + 30 * kDayMs;
}  // namespace

static void BM_MigrateVersionOneFile(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        forgetConnections();
        writeVersionOneFile(folder.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(openBlocking());
    }
    forgetConnections();
}
BENCHMARK(BM_MigrateVersionOneFile)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ColdOpenVersionFiveFile(benchmark::State& state) {
    Folder folder;
    writeVersionOneFile(folder.path());
    openBlocking();
    for (auto _ : state) {
        forgetConnections();
        benchmark::DoNotOptimize(openBlocking());
    }
    forgetConnections();
}
BENCHMARK(BM_ColdOpenVersionFiveFile)->Unit(benchmark::kMillisecond);

// The same file opened bare: sqlite3_open_v2 and the user version read.
static void BM_ColdOpenBare(benchmark::State& state) {
    Folder folder;
    writeVersionOneFile(folder.path());
    openBlocking();
    forgetConnections();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(folder.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA user_version", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_ColdOpenBare)->Unit(benchmark::kMillisecond);

// One month of rows through the wrapper (Row per row), with and without an
// index on expenses.date (arg 1 / 0).
static void BM_MonthRead(benchmark::State& state) {
    Folder folder;
    writeVersionOneFile(folder.path());
    auto db = openBlocking();
    if (state.range(0)) db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (date)"));
    else db->exec(QStringLiteral("DROP INDEX IF EXISTS idx_expenses_date"));
    size_t rows = 0;
    for (auto _ : state) {
        rows = size_t(db->query(QString::fromLatin1(kMonthSql), {kMonthStart, kMonthEnd}).size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    forgetConnections();
}
BENCHMARK(BM_MonthRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_MonthReadBare(benchmark::State& state) {
    Folder folder;
    writeVersionOneFile(folder.path());
    auto db = openBlocking();
    if (state.range(0)) db->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (date)"));
    else db->exec(QStringLiteral("DROP INDEX IF EXISTS idx_expenses_date"));
    const QByteArray sql = QByteArray("SELECT * FROM expenses WHERE deleted_at IS NULL AND date >= ") +
                           QByteArray::number(kMonthStart) + " AND date < " + QByteArray::number(kMonthEnd) +
                           " ORDER BY date DESC";
    for (auto _ : state) {
        int rows = 0;
        sqlite3_exec(db->handle(), sql.constData(), [](void* count, int, char**, char**) {
            ++*static_cast<int*>(count);
            return 0;
        }, &rows, nullptr);
        benchmark::DoNotOptimize(rows);
    }
    forgetConnections();
}
BENCHMARK(BM_MonthReadBare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
