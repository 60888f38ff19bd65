// Opening and migrating the local database on a heavy user's file, and the
// one-month read that the ledger screens run, each beside the same work done
// the plainest way in this program: the month read through the repository
// beside a bare prepare/step with typed column reads; the open of a current
// file beside a bare open with the same pragmas; the migration beside bare
// SQL doing the same DDL and data writes in one transaction. The ratios are
// printed on the last lines.
#include "platform/clock/local_time_zone_file.h"
#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "data/expense_database.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/paths/app_paths.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace quillet;
using namespace quillet::bench;

namespace {
// Measures three database tasks, each in pairs of our code and bare SQLite, and hands the medians
// to the shared ratios, which main prints once the benchmarks have run. Each benchmark starts from
// a file made by writeVersionOneFile inside a Folder, which also points openBlocking at that file.
// The first openBlocking on such a file migrates it; later ones find it current. forgetConnections
// has to come between two opens that are to be timed, and before a file is rewritten, since
// otherwise the earlier connection would still be in use.
constexpr int kExpenses = 100000;
constexpr qint64 kDayMs = 86400000;
constexpr qint64 kFirstDay = 1577836800000;  // 2020-01-01

// A version-1 file: the two oldest tables and 100,000 expenses over ~5 years.
void writeVersionOneFile(const QString& path) {
    // Starts from nothing, as the CREATE TABLE statements would fail on a file that already has
    // these tables.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The script ends with BEGIN, so the transaction stays open over the inserts below until the
    // COMMIT. Without it each of the 100,000 inserts would be a transaction of its own.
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
        // SQLITE_STATIC tells SQLite not to copy the text, which is right for literals as they
        // outlive the statement.
        sqlite3_bind_text(insert, 1, "Store", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, 1000.0 + i % 50000);
        sqlite3_bind_text(insert, 3, "food", -1, SQLITE_STATIC);
        // The step is 86,400,000 * 1800 / 100,000 = 1,555,200 ms, about 26 minutes, so the rows
        // fill 1,800 days with some 55 a day.
        sqlite3_bind_int64(insert, 4, kFirstDay + qint64(i) * (kDayMs * 1800 / kExpenses));
        // Every tenth row has a full image path, which gives the migration 10,000 paths to repair.
        // The others must bind NULL explicitly, because bindings survive sqlite3_reset and the
        // path of row 0 would otherwise carry over to rows 1 to 9.
        if (i % 10 == 0) sqlite3_bind_text(insert, 5, "/data/app/receipts/r.jpg", -1, SQLITE_STATIC);
        else sqlite3_bind_null(insert, 5);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The version is set last, marking the file as one that openBlocking has to migrate.
    sqlite3_exec(db, "COMMIT; PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A temporary application folder for one benchmark. Construct it before openBlocking, and call
// forgetConnections before it goes out of scope, because its destructor deletes the folder with
// the database in it. The file name must be the one openBlocking uses.
struct Folder {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("expense_database.db")); }
    Folder() { AppPaths::setApplicationSupportFolderOverride(dir.path()); }
};

// The end is exclusive. SELECT * returns the columns in table order, and the bare read relies on
// the first five being id, store, amount, categoryId and date.
const char* kMonthSql =
    "SELECT * FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ? ORDER BY date DESC";
// Day 1000 of 1800 is 2022-09-27, well inside the data, so the whole month is filled.
const qint64 kMonthStart = kFirstDay + 1000 * kDayMs;
const qint64 kMonthEnd = kMonthStart + 30 * kDayMs;

// The same DDL and data writes as the migration of a version-1 file, as bare
// SQL in one transaction: new tables and indexes as the migrated file holds
// them, each added column by ALTER TABLE, the seeded rows and the repaired
// image paths. Read once from a migrated file.
struct BareMigration {
    QByteArray sql;
};

// Builds the script by comparing the schema of a migrated file with that of an untouched version-1
// file. Both are opened read-only, and the second must not have been migrated, or no difference
// would be found.
BareMigration bareMigrationFrom(const QString& migratedPath, const QString& versionOnePath) {
    sqlite3* migrated = nullptr;
    sqlite3_open_v2(migratedPath.toUtf8().constData(), &migrated, SQLITE_OPEN_READONLY, nullptr);
    sqlite3* old = nullptr;
    sqlite3_open_v2(versionOnePath.toUtf8().constData(), &old, SQLITE_OPEN_READONLY, nullptr);
    // Gives the rows of a query as text. A NULL column becomes an empty byte array, which the test
    // for a missing default below relies on.
    auto texts = [](sqlite3* db, const char* sql) {
        QList<QByteArrayList> rows;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArrayList row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) row << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
            rows << row;
        }
        sqlite3_finalize(s);
        return rows;
    };
    QSet<QByteArray> oldTables;
    QSet<QByteArray> oldColumns;
    for (const auto& row : texts(old, "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type='table'")) {
        oldTables.insert(row[0]);
        // The key joins table and column, as in expenses.store, so equal column names in different
        // tables stay apart.
        oldColumns.insert(row[0] + '.' + row[1]);
    }
    QByteArray sql = "BEGIN IMMEDIATE;\n";
    // A virtual table makes its own shadow tables.
    QByteArrayList virtualTables;
    for (const auto& row : texts(migrated, "SELECT name FROM sqlite_master WHERE type='table' AND sql LIKE 'CREATE VIRTUAL TABLE%'"))
        virtualTables << row[0] + '_';
    // A virtual table t gives the prefix t_, which matches a shadow table such as t_data but not t
    // itself. Creating the shadow tables here as well would clash with those the virtual table
    // makes.
    const auto isShadow = [&](const QByteArray& name) {
        return std::any_of(virtualTables.cbegin(), virtualTables.cend(), [&](const QByteArray& prefix) { return name.startsWith(prefix); });
    };
    // The rowid order follows the schema table. sqlite_sequence is left out because SQLite makes
    // it itself for AUTOINCREMENT and refuses a CREATE TABLE with that reserved name.
    for (const auto& row : texts(migrated, "SELECT name, sql FROM sqlite_master WHERE type='table' AND name != 'sqlite_sequence' ORDER BY rowid")) {
        if (!oldTables.contains(row[0]) && !isShadow(row[0])) sql += row[1] + ";\n";
    }
    for (const auto& row : texts(migrated, "SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value FROM sqlite_master m, "
                                           "pragma_table_info(m.name) p WHERE m.type='table' ORDER BY m.rowid, p.cid")) {
        // New tables already have their columns from CREATE TABLE, so only columns added to an old
        // table pass. For example, expenses.deleted_at is not in the version-1 file and becomes an
        // ALTER TABLE.
        if (!oldTables.contains(row[0]) || oldColumns.contains(row[0] + '.' + row[1])) continue;
        sql += "ALTER TABLE " + row[0] + " ADD COLUMN " + row[1] + ' ' + row[2];
        if (row[3] == "1") sql += " NOT NULL";
        // The default is stored as SQL text with its quotes, so it is appended as it stands.
        // SQLite refuses to add a NOT NULL column without a default.
        if (!row[4].isEmpty()) sql += " DEFAULT " + row[4];
        sql += ";\n";
    }
    // Indexes that SQLite makes for PRIMARY KEY or UNIQUE have no SQL and come with their table.
    // The others follow the ALTER TABLE lines, since they may name an added column.
    for (const auto& row : texts(migrated, "SELECT sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL")) sql += row[0] + ";\n";
    // The seeded rows, as the migrated file holds them.
    for (const char* table : {"income_categories", "notification_settings", "local_migrations"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(migrated, QByteArray(QByteArray("SELECT * FROM ") + table).constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArrayList values;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                sqlite3_stmt* q = nullptr;
                // quote() turns a value into an SQL literal that can be pasted into the script:
                // NULL stays NULL, and a text like it's becomes 'it''s'.
                sqlite3_prepare_v2(migrated, "SELECT quote(?)", -1, &q, nullptr);
                sqlite3_bind_value(q, 1, sqlite3_column_value(s, i));
                sqlite3_step(q);
                values << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
                sqlite3_finalize(q);
            }
            // Without column names the values must be in table order, which holds because the
            // table is created from the same SQL they were read from.
            sql += QByteArray("INSERT OR IGNORE INTO ") + table + " VALUES (" + values.join(", ") + ");\n";
        }
        sqlite3_finalize(s);
    }
    // The text index holds every expense and is kept by triggers.
    sql += "INSERT INTO expense_text_index (rowid, store, memo) SELECT id, store, memo FROM expenses;\n";
    // Triggers come after the inserts above, so none runs for those rows, while the update below
    // runs with them in place.
    for (const auto& row : texts(migrated, "SELECT sql FROM sqlite_master WHERE type='trigger' AND sql IS NOT NULL")) sql += row[0] + ";\n";
    // The fixed name r.jpg suffices because writeVersionOneFile gives every image path that same
    // file name. The version is a literal too and is not read from the migrated file.
    sql += "UPDATE expenses SET imagePath = 'r.jpg' WHERE imagePath LIKE '%/receipts/%';\n"
           "PRAGMA user_version = 5;\nCOMMIT;\n";
    sqlite3_close(old);
    sqlite3_close(migrated);
    return {sql};
}

}  // namespace

// The first open migrates one file, from which the bare script is built, while the other stays at
// version 1 for comparison. Each iteration then rewrites both files and times one migration of
// each.
static void BM_MigrateVersionOneFile(benchmark::State& state) {
    Folder folder;
    const QString bareCopy = folder.dir.filePath(QStringLiteral("bare.db"));
    writeVersionOneFile(bareCopy);
    writeVersionOneFile(folder.path());
    openBlocking();
    forgetConnections();
    const BareMigration bare = bareMigrationFrom(folder.path(), bareCopy);
    std::vector<double> ours;
    std::vector<double> plain;
    for (auto _ : state) {
        // Writing the files takes long and must not count. The bare run is also paused out of the
        // library's own time, so timeMs alone measures it.
        state.PauseTiming();
        forgetConnections();
        writeVersionOneFile(folder.path());
        writeVersionOneFile(bareCopy);
        state.ResumeTiming();
        ours.push_back(timeMs([] { benchmark::DoNotOptimize(openBlocking()); }));
        state.PauseTiming();
        plain.push_back(timeMs([&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(bareCopy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(db, "PRAGMA busy_timeout = 3000; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
            char* error = nullptr;
            // sqlite3_exec stops at the first failing statement; the message it allocates is freed
            // below, where a null pointer does no harm.
            if (sqlite3_exec(db, bare.sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) std::fprintf(stderr, "bare migration: %s\n", error);
            sqlite3_free(error);
            sqlite3_close(db);
        }));
        state.ResumeTiming();
    }
    ratios().add("migration of a version-1 file", median(ours), median(plain));
    forgetConnections();
}
// The count is fixed because each iteration writes two files of 100,000 rows; the library would
// otherwise choose its own.
BENCHMARK(BM_MigrateVersionOneFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The open of a current file, paired run by run with a bare open that sets
// the same pragmas and reads the version.
static void BM_OpenCurrentFile(benchmark::State& state) {
    Folder folder;
    writeVersionOneFile(folder.path());
    // This untimed open migrates the file, so the timed ones find it current.
    openBlocking();
    forgetConnections();
    const QByteArray path = folder.path().toUtf8();
    std::vector<double> ours;
    std::vector<double> plain;
    for (auto _ : state) {
        ours.push_back(timeMs([] { benchmark::DoNotOptimize(openBlocking()); }));
        state.PauseTiming();
        // Drops the connection just timed, so the bare open runs without it and the next iteration
        // opens the file anew.
        forgetConnections();
        plain.push_back(timeMs([&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
            sqlite3_exec(db, "PRAGMA busy_timeout = 3000; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA user_version",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }));
        state.ResumeTiming();
    }
    ratios().add("open of a current file", median(ours), median(plain));
    forgetConnections();
}
BENCHMARK(BM_OpenCurrentFile)->Unit(benchmark::kMillisecond)->Iterations(30);

// One month through the repository the screens use (records mapped to
// Expense), paired with a bare prepare/step of the same query reading every
// column by index and type.
struct BareExpense {
    qint64 id = 0;
    QString store;
    double amount = 0;
    QString categoryId;
    qint64 date = 0;
    // The columns from the sixth on, in table order.
    std::vector<QVariant> rest;
};

// Reads the same month in both ways on one open database and checks that the row counts agree.
static void BM_MonthRead(benchmark::State& state) {
    Folder folder;
    writeVersionOneFile(folder.path());
    auto db = openBlocking();
    ExpenseRepositoryImpl repository;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kMonthStart);
    // The last day is passed as a day within the range, so one day comes off the exclusive end.
    // The bare bounds are the local midnights around the same days: in UTC, 2022-09-27 up to but
    // not including 2022-10-27, which holds 1,667 rows.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(kMonthEnd).addDays(-1);
    const qint64 from = start.date().startOfDay().toMSecsSinceEpoch();
    const qint64 until = end.date().addDays(1).startOfDay().toMSecsSinceEpoch();
    sqlite3_stmt* bare = nullptr;
    // Prepared once outside the loop, so the bare time covers binding, stepping and reading but
    // not parsing. The statement belongs to this connection and must be finalized before it
    // closes.
    sqlite3_prepare_v2(db->handle(), kMonthSql, -1, &bare, nullptr);
    std::vector<double> ours;
    std::vector<double> plain;
    size_t rows = 0;
    for (auto _ : state) {
        ours.push_back(timeMs([&] {
            const auto result = repository.getByDateRange(start, end);
            // A failed read counts as 0 rows, which the comparison below then reports if the bare
            // read found some.
            rows = size_t(result.isSuccess() ? result.value().size() : 0);
        }));
        state.PauseTiming();
        size_t bareRows = 0;
        plain.push_back(timeMs([&] {
            std::vector<BareExpense> read;
            sqlite3_bind_int64(bare, 1, from);
            sqlite3_bind_int64(bare, 2, until);
            const int columns = sqlite3_column_count(bare);
            while (sqlite3_step(bare) == SQLITE_ROW) {
                BareExpense e;
                e.id = sqlite3_column_int64(bare, 0);
                e.store = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bare, 1)));
                e.amount = sqlite3_column_double(bare, 2);
                e.categoryId = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bare, 3)));
                e.date = sqlite3_column_int64(bare, 4);
                e.rest.reserve(size_t(columns));
                for (int i = 5; i < columns; ++i) {
                    // Reads each value by its stored type. NULL and blobs add an empty QVariant,
                    // so positions still match the columns.
                    switch (sqlite3_column_type(bare, i)) {
                    case SQLITE_INTEGER: e.rest.emplace_back(qint64(sqlite3_column_int64(bare, i))); break;
                    case SQLITE_FLOAT: e.rest.emplace_back(sqlite3_column_double(bare, i)); break;
                    case SQLITE_TEXT: e.rest.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bare, i)))); break;
                    default: e.rest.emplace_back(); break;
                    }
                }
                read.push_back(std::move(e));
            }
            // Ends the read and lets the next iteration bind the statement again.
            sqlite3_reset(bare);
            bareRows = read.size();
        }));
        // Compares the counts, not the contents. A mismatch would mean the two sides did different
        // work and the ratio said nothing.
        if (bareRows != rows) state.SkipWithError("the two reads disagree");
        state.ResumeTiming();
    }
    sqlite3_finalize(bare);
    state.counters["rows"] = double(rows);
    ratios().add("month read (" + std::to_string(rows) + " rows)", median(ours), median(plain));
    // Our own reference goes first, after the statement is finalized, so that forgetConnections
    // does not leave it holding the database open.
    db.reset();
    forgetConnections();
}
BENCHMARK(BM_MonthRead)->Unit(benchmark::kMicrosecond)->Iterations(30);

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    // Takes the library's own options out of the arguments before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ratios().print();
    return 0;
}
