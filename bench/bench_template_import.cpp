// The template import on a heavy ledger (100,000 expenses, 10,000 incomes):
// a workbook of 5,000 rows (4,000 expenses, 1,000 incomes) imported first
// and then again in full (every row a duplicate), beside the plainest
// program storing the same rows: one prepared INSERT per row in one
// transaction. Then a 50,000-row workbook, refused: time and peak memory up
// to the refusal beside a bare unzip of its sheet and a scan of its rows.
// Each runs in its own child process, three times in turn (medians
// compared), after the log was copied into the file; the first import also
// reports the window's longest stall, measured by a 16 ms timer on the same
// thread. Each child opens the file itself (untimed), as the application
// has it open long before an import, worker connection included: a child
// forked from a process whose threads run has none of them.
// Goals: import ≤ 2x, refusal ≤ 1.5x (time and peak), stall < 50 ms.
// `--expenses N` / `--incomes N` make a smaller ledger. Run with
// QT_QPA_PLATFORM=offscreen.
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "bench_support.h"
#include "core/database/database_factory.h"
#include "core/database/wal_checkpointer.h"
#include "data/database_helper.h"
#include "data/expense_database.h"
#include "core/time/now_instant.h"
#include "event_loop_gap.h"
#include "image_bench_support.h"
#include "features/expense/data/expense_data_source.h"
#include "features/income/data/income_data_source.h"
#include "features/spreadsheet/data/universal_import_service.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "l10n/app_localizations.h"
#include "platform/paths/app_paths.h"
#include "platform/state/provider_container.h"
#include "platform/xlsx/zip_archive_reader.h"
#include "services/category_service.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

#include <cstdio>
#include <optional>
#include <vector>

using namespace quillet;

namespace {

struct BenchImportRow {
    QString date;
    double amount;
    QString store;
};

QList<BenchImportRow> benchRows(int count, int seed) {
    static const QStringList stores{QStringLiteral("Starbucks Coffee"), QStringLiteral("Mart"), QStringLiteral("이마트"),
                                    QStringLiteral("GS25")};
    QList<BenchImportRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QDate(2024, 1, 1).addDays((i * 7 + seed) % 450).toString(Qt::ISODate), double(1000 + (i * 13 + seed) % 90000),
                     stores[i % stores.size()]});
    return rows;
}

void writeBenchSheet(lxw_workbook* workbook, const char* name, const QList<BenchImportRow>& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name);
    const char* captions[] = {"날짜", "금액", "카테고리", "사용처", "메모"};
    for (int column = 0; column < 5; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column], nullptr);
    lxw_row_t row = 1;
    for (const BenchImportRow& entry : rows) {
        worksheet_write_string(sheet, row, 0, entry.date.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 1, entry.amount, nullptr);
        worksheet_write_string(sheet, row, 2, "식비", nullptr);
        worksheet_write_string(sheet, row, 3, entry.store.toUtf8().constData(), nullptr);
        ++row;
    }
}

QString writeBenchWorkbook(const QString& path, const QList<BenchImportRow>& expenses, const QList<BenchImportRow>& incomes) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    writeBenchSheet(workbook, "지출내역", expenses);
    if (!incomes.isEmpty()) writeBenchSheet(workbook, "수입내역", incomes);
    workbook_close(workbook);
    return path;
}

// The same rows stored the plainest way, with the values the import's rows
// carry (both times, the empty item list), so the same bytes are written.
void bareInserts(Database& db, const QList<BenchImportRow>& expenses, const QList<BenchImportRow>& incomes) {
    const QString now = nowInstant().toIso8601();
    db.transaction([&] {
        Statement expense = db.prepare(QStringLiteral(
            "INSERT INTO expenses (store, amount, categoryId, date, items, created_at, updated_at, cloud_id, is_dirty) "
            "VALUES (?, ?, ?, ?, '[]', ?, ?, ?, 1)"));
        for (const BenchImportRow& row : expenses) {
            expense.bindAll({row.store, row.amount, QStringLiteral("food"),
                             QDateTime(QDate::fromString(row.date, Qt::ISODate), QTime(0, 0)).toMSecsSinceEpoch(), now, now,
                             QUuid::createUuid().toString(QUuid::WithoutBraces)});
            expense.step();
            expense.reset();
        }
        Statement income = db.prepare(QStringLiteral(
            "INSERT INTO incomes (id, amount, date, source, created_at, updated_at, cloud_id, is_dirty) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 1)"));
        for (const BenchImportRow& row : incomes) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            income.bindAll({id, row.amount, QDateTime(QDate::fromString(row.date, Qt::ISODate), QTime(0, 0)).toMSecsSinceEpoch(),
                            row.store, now, now, id});
            income.step();
            income.reset();
        }
    });
}

// The bare refusal: unzip the sheet and count its rows.
int bareRowScan(const QByteArray& bytes) {
    ZipArchiveReader archive(bytes, XlsxLimits{});
    if (archive.open().isFailure()) return -1;
    const Result<QByteArray> sheet = archive.read(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isFailure()) return -1;
    QXmlStreamReader reader(sheet.value());
    int rows = 0;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1StringView("row")) ++rows;
    return rows;
}

// awaitBlocking, waiting as the application's event loop does: asleep until
// an event comes. A spinning wait took a core from the worker the import
// waits for, which on a loaded machine slowed both.
ImportResult awaitImportAsTheWindowDoes(QCoro::Task<ImportResult> task) {
    std::optional<ImportResult> result;
    [](QCoro::Task<ImportResult> inner, std::optional<ImportResult>& out) -> QCoro::Task<void> {
        out = co_await std::move(inner);
    }(std::move(task), result);
    while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return std::move(*result);
}

void removeImported(Database& db, qint64 lastLedgerExpense) {
    db.execute(QStringLiteral("DELETE FROM expenses WHERE id > ?"), {lastLedgerExpense});
    db.execute(QStringLiteral("DELETE FROM incomes WHERE id NOT LIKE 'ledger-%'"));
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    const int expenseCount = bench::intOption(argc, argv, "--expenses", 100000);
    const int incomeCount = bench::intOption(argc, argv, "--incomes", 10000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    std::shared_ptr<Database> db = bench::openBlocking();
    db->execute(QStringLiteral("DELETE FROM categories"));
    db->insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}});
    db->insert(QStringLiteral("categories"), Row{{"id", "other"}, {"name", "기타"}, {"emoji", "more"}, {"sortOrder", 1}});
    const QList<BenchImportRow> ledgerRows = benchRows(expenseCount, 3);
    QList<Expense> ledger;
    for (const BenchImportRow& row : ledgerRows) {
        Expense expense;
        expense.store = row.store;
        expense.amount = row.amount + 0.5;
        expense.categoryId = QStringLiteral("food");
        expense.date = QDateTime(QDate::fromString(row.date, Qt::ISODate), QTime(12, 0)).toMSecsSinceEpoch();
        ledger.append(expense);
    }
    ExpenseDataSource expenses;
    const QList<qint64> ledgerIds = bench::awaitBlocking(expenses.insertAll(ledger, {.skipPush = true}));
    const qint64 lastLedgerExpense = ledgerIds.isEmpty() ? 0 : ledgerIds.last();
    QList<Income> incomeLedger;
    for (int i = 0; i < incomeCount; ++i) {
        Income income;
        income.id = QStringLiteral("ledger-%1").arg(i);
        income.amount = 3000000 + i;
        income.date = QDateTime(QDate(2024, 1, 1).addDays(i % 450), QTime(12, 0)).toMSecsSinceEpoch();
        income.source = QStringLiteral("회사");
        incomeLedger.append(income);
    }
    IncomeDataSource incomes;
    (void)incomes.insertAll(incomeLedger);
    db->execute(QStringLiteral("ANALYZE"));
    std::printf("%d expenses, %d incomes in the ledger\n\n", expenseCount, incomeCount);

    const QList<BenchImportRow> fileExpenses = benchRows(4000, 11);
    const QList<BenchImportRow> fileIncomes = benchRows(1000, 17);
    const QString file = writeBenchWorkbook(dir.filePath(QStringLiteral("import.xlsx")), fileExpenses, fileIncomes);
    const auto importOnce = [&file](bool stall) {
        ProviderContainer container;
        const UniversalImportService service = UniversalImportService::forPersonalLedger(container);
        ImportLocalizedStrings strings = buildImportLocalizedStrings(lookupAppLocalizations(QLocale(QLocale::Korean)), {}, {});
        bench::EventLoopGap gap;
        gap.start();
        const ImportResult result = awaitImportAsTheWindowDoes(service.importFromXls(file, std::move(strings)));
        // The wait above ends with the result, before a frame could follow
        // the last stretch of work.
        gap.stopCountingTheLastStretch();
        if (stall)
            std::printf("saved %d of %d, longest stall of the window: %.1f ms (goal < 50 ms)\n", result.successCount,
                        result.totalCount, gap.longestGapMs());
        std::fflush(stdout);
    };
    // Each timed run starts with the log copied into the file, so that no
    // checkpoint of the writes before it (the ledger, the rows removed) runs
    // beside it or is left to one side only.
    const auto settleLog = [&] {
        if (WalCheckpointer* checkpointer = WalCheckpointer::of(*db)) bench::awaitBlocking(checkpointer->checkpointNow());
    };
    // The last holder's release stops the checkpointer's worker and closes
    // the file, so no thread runs when a child is forked.
    const auto closeFile = [&] {
        db.reset();
        ExpenseDatabase::instance().reset();
        DatabaseHelper::instance().reset();
        DatabaseFactory::instance().forgetAll();
    };
    // A child's own connection, its worker's connection open (a checkpoint
    // opens it): the state of the application once it has started.
    std::shared_ptr<Database> childDb;
    const auto openInChild = [&] {
        childDb = bench::openBlocking();
        if (WalCheckpointer* checkpointer = WalCheckpointer::of(*childDb)) bench::awaitBlocking(checkpointer->checkpointNow());
    };
    const auto reopen = [&] { db = bench::openBlocking(); };

    // On a shared machine one run is noise: each kind runs kRounds times, in
    // turn, and the medians are compared. The first import's rows stay in
    // the file for the re-import that follows it.
    constexpr int kRounds = 3;
    std::vector<double> firstTimes, againTimes, bareTimes;
    Measured first, again, bare;
    for (int round = 0; round < kRounds; ++round) {
        if (!db) reopen();
        removeImported(*db, lastLedgerExpense);
        settleLog();
        closeFile();
        first = inChild(openInChild, [&] { importOnce(true); });
        reopen();
        settleLog();
        closeFile();
        again = inChild(openInChild, [&] { importOnce(false); });
        reopen();
        removeImported(*db, lastLedgerExpense);
        settleLog();
        closeFile();
        bare = inChild(openInChild, [&] { bareInserts(*childDb, fileExpenses, fileIncomes); });
        firstTimes.push_back(first.ms);
        againTimes.push_back(again.ms);
        bareTimes.push_back(bare.ms);
    }
    first.ms = bench::median(firstTimes);
    again.ms = bench::median(againTimes);
    bare.ms = bench::median(bareTimes);
    std::printf("medians of %d runs:\n", kRounds);
    report("first import of 5,000 rows", first, "bare prepared inserts in one transaction", bare);
    report("full re-import (all duplicates)", again, "bare prepared inserts in one transaction", bare);
    std::printf("goal: time <= 2.00x\n\n");

    const QString huge = writeBenchWorkbook(dir.filePath(QStringLiteral("huge.xlsx")), benchRows(50000, 5), {});
    QFile hugeFile(huge);
    QByteArray hugeBytes;
    if (hugeFile.open(QIODevice::ReadOnly)) hugeBytes = hugeFile.readAll();
    const Measured refused = inChild([&] {
        ProviderContainer container;
        const UniversalImportService service = UniversalImportService::forPersonalLedger(container);
        ImportLocalizedStrings strings = buildImportLocalizedStrings(lookupAppLocalizations(QLocale(QLocale::Korean)), {}, {});
        const ImportResult result = bench::awaitBlocking(service.importFromXls(huge, std::move(strings)));
        std::printf("50,000 rows: %s\n", result.summary().toUtf8().constData());
        std::fflush(stdout);
    });
    const Measured scan = inChild([&] { std::printf("bare scan: %d rows\n", bareRowScan(hugeBytes)); });
    report("50,000-row workbook refused", refused, "bare unzip and row scan", scan);
    std::printf("goal: time <= 1.50x, peak <= 1.50x\n");
    return 0;
}
