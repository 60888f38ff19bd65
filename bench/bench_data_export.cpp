// The data export on a heavy ledger: 100,000 expenses over 8 years and
// 10,000 incomes, from the call to the workbook's bytes, beside the plainest
// program doing the same work: one prepared SELECT per table, std::sort, and
// a bare libxlsxwriter loop (constant_memory) writing the same cells. Each
// runs in its own child process (time and peak memory); ours also reports the
// window's longest stall, measured by a 16 ms timer on the same thread.
// Goals: time ≤ 1.3x, peak memory ≤ 1.2x, stall < 50 ms.
// `--expenses N` / `--incomes N` make a smaller ledger. Run with
// QT_QPA_PLATFORM=offscreen.
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "image_bench_support.h"
#include "features/expense/data/expense_data_source.h"
#include "features/income/data/income_data_source.h"
#include "features/spreadsheet/data/data_export_service.h"
#include "features/spreadsheet/domain/export_localized_strings.h"
#include "l10n/app_localizations.h"
#include "platform/paths/app_paths.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

using namespace quillet;

namespace {

// Fills a temporary database with a made-up ledger, then lets two child processes export it, one
// through the export service and one through the bare loop. The ledger is written and analysed
// before the first child starts, so both read the same rows. On the bare side bareRows loads and
// sorts one table, writeBareSheet turns the rows into a sheet, and bareExport joins the two and
// reads the finished file back. The category ids given to the rows in main must match the name
// table in bareExport, or the category cells stay empty.
const QStringList kBenchStores{QStringLiteral("Starbucks Coffee"), QStringLiteral("Mart"), QStringLiteral("Subway"),
                               QStringLiteral("GS25"), QStringLiteral("이마트"), QStringLiteral("Bakery")};

// One shape for both tables, filled by column position. The party is an expense's store or an
// income's source. The cloudId is not written to the sheet; it only settles the order of rows with
// the same date, and for incomes it holds the id column.
struct BareLedgerRow {
    qint64 date;
    double amount;
    QString category;
    QString party;
    QString memo;
    QString cloudId;
};

// The same sheet the plainest way: text date, number, three texts.
void writeBareSheet(lxw_workbook* workbook, const char* name, const std::vector<BareLedgerRow>& rows,
                    const QHash<QString, QString>& names, lxw_format* header) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name);
    const double widths[] = {15, 12, 12, 18, 20};
    for (int column = 0; column < 5; ++column) worksheet_set_column(sheet, column, column, widths[column], nullptr);
    const char* captions[] = {"날짜", "금액", "카테고리", "사용처", "메모"};
    for (int column = 0; column < 5; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column], header);
    // Row 0 holds the captions. Rows must be written in rising order, because with constant_memory
    // the library flushes a row as soon as a later one begins and cannot go back to it.
    lxw_row_t row = 1;
    for (const BareLedgerRow& entry : rows) {
        // The day is taken in local time, so the zone decides the date of an entry close to
        // midnight. The temporary UTF-8 bytes live until the call returns.
        worksheet_write_string(sheet, row, 0,
                               QDateTime::fromMSecsSinceEpoch(entry.date).toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                               nullptr);
        worksheet_write_number(sheet, row, 1, entry.amount, nullptr);
        // An id missing from the table, such as that of an income without a category, gives an
        // empty string.
        worksheet_write_string(sheet, row, 2, names.value(entry.category).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 3, entry.party.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 4, entry.memo.toUtf8().constData(), nullptr);
        ++row;
    }
}

std::vector<BareLedgerRow> bareRows(Database& db, const QString& sql) {
    // Columns are read by position, so the query must select date, amount, category, party, memo
    // and the tie-breaking id in that order.
    Statement statement = db.prepare(sql);
    std::vector<BareLedgerRow> rows;
    while (statement.step())
        rows.push_back({statement.columnInt64(0), statement.columnDouble(1), statement.columnText(2), statement.columnText(3),
                        statement.columnText(4), statement.columnText(5)});
    // Newest first, and the greater id first within a date: (100, a), (200, a), (100, b) becomes
    // (200, a), (100, b), (100, a).
    std::sort(rows.begin(), rows.end(), [](const BareLedgerRow& a, const BareLedgerRow& b) {
        return a.date != b.date ? a.date > b.date : a.cloudId > b.cloudId;
    });
    return rows;
}

// Loads both tables before writing, so the two row vectors are in memory together. Gives empty
// bytes if the written file cannot be opened.
QByteArray bareExport(Database& db, const QString& folder) {
    const std::vector<BareLedgerRow> expenses = bareRows(
        db, QStringLiteral("SELECT date, amount, categoryId, store, memo, cloud_id FROM expenses WHERE deleted_at IS NULL"));
    const std::vector<BareLedgerRow> incomes = bareRows(
        db, QStringLiteral("SELECT date, amount, category_id, source, memo, id FROM incomes WHERE deleted_at IS NULL"));
    const QHash<QString, QString> names{{QStringLiteral("food"), QStringLiteral("식비")},
                                        {QStringLiteral("cafe"), QStringLiteral("카페")},
                                        {QStringLiteral("salary"), QStringLiteral("급여")}};
    const QByteArray path = (folder + QStringLiteral("/bare.xlsx")).toUtf8();
    lxw_workbook_options options{};
    // Finished rows go to a temporary file instead of staying in memory, which keeps this side's
    // peak low.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_font_color(header, 0xFFFFFF);
    format_set_bg_color(header, 0x4472C4);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_align(header, LXW_ALIGN_CENTER);
    writeBareSheet(workbook, "지출내역", expenses, names, header);
    writeBareSheet(workbook, "수입내역", incomes, names, header);
    // The file is complete only after the close, which also frees the workbook and its formats, so
    // the header format must not be used afterwards.
    workbook_close(workbook);
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

// Seeds the ledger in the parent, measures the two exports in turn and prints them together.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    const int expenseCount = bench::intOption(argc, argv, "--expenses", 100000);
    const int incomeCount = bench::intOption(argc, argv, "--incomes", 10000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    // Must come before the open, which places the database file under this folder.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    // Replaces the categories of the new database with just the two that the expenses use.
    db->execute(QStringLiteral("DELETE FROM categories"));
    db->insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}});
    db->insert(QStringLiteral("categories"), Row{{"id", "cafe"}, {"name", "카페"}, {"emoji", "local_cafe"}, {"sortOrder", 1}});
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    const qint64 first = end.addYears(-8).toMSecsSinceEpoch();
    QList<Expense> ledger;
    for (int i = 0; i < expenseCount; ++i) {
        Expense expense;
        expense.store = kBenchStores[i % kBenchStores.size()];
        // Every seventh amount has a fraction, so the export meets decimals too: i = 7 gives
        // 1007.5 and i = 8 gives 1008.
        expense.amount = 1000 + i % 50000 + (i % 7 == 0 ? 0.5 : 0);
        expense.categoryId = i % 3 ? QStringLiteral("food") : QStringLiteral("cafe");
        // Spreads the rows evenly from the first date. Eight years are 2,922 days, so 100,000 rows
        // lie about 42 minutes apart. The product needs 64 bits. With a count of 0 the loop body
        // never runs, so nothing is divided by zero.
        expense.date = first + qint64(i) * ((end.toMSecsSinceEpoch() - first) / expenseCount);
        expense.memo = i % 9 == 0 ? std::optional<QString>(QStringLiteral("점심 %1").arg(i)) : std::nullopt;
        ledger.append(expense);
    }
    ExpenseDataSource expenses;
    (void)bench::awaitBlocking(expenses.insertAll(ledger, {.skipPush = true}));
    QList<Income> incomeLedger;
    for (int i = 0; i < incomeCount; ++i) {
        Income income;
        income.amount = 3000000 + i;
        // Odd rows get a category and even rows none, so the export also meets missing categories.
        income.categoryId = i % 2 ? std::optional<QString>(QStringLiteral("salary")) : std::nullopt;
        income.date = first + qint64(i) * ((end.toMSecsSinceEpoch() - first) / std::max(incomeCount, 1));
        income.source = QStringLiteral("회사");
        incomeLedger.append(income);
    }
    IncomeDataSource incomes;
    (void)incomes.insertAll(incomeLedger);
    // Gathers statistics from the filled tables, so the query planner knows their real sizes in
    // both runs.
    db->execute(QStringLiteral("ANALYZE"));
    std::printf("%d expenses over 8 years, %d incomes\n\n", expenseCount, incomeCount);

    const Measured ours = inChild([&] {
        ProviderContainer container;
        const DataExportService service = DataExportService::forPersonalLedger(container);
        DataExportOptions options;
        int progressCalls = 0;
        // The callback holds a reference to a local counter, which is valid because awaitBlocking
        // returns before the lambda ends.
        options.progress = [&progressCalls](int, int) { ++progressCalls; };
        bench::EventLoopGap gap;
        gap.start();
        const QByteArray bytes = bench::awaitBlocking(
            service.exportToBytes(buildExportLocalizedStrings(*lookupAppLocalizations(QLocale(QLocale::Korean))), options));
        gap.stop();
        std::printf("export bytes: %lld, progress reports: %d, longest stall of the window: %.1f ms (goal < 50 ms)\n",
                    static_cast<long long>(bytes.size()), progressCalls, gap.longestGapMs());
        // The counter and the gap exist only in the child, so the line is printed there and
        // flushed before the child ends.
        std::fflush(stdout);
    });
    QTemporaryDir exportDir;
    const Measured bare = inChild([&] { (void)bareExport(*db, exportDir.path()); });
    report("data export (read, sort, write)", ours, "bare SELECT + std::sort + libxlsxwriter loop", bare);
    std::printf("goal: time <= 1.30x, peak <= 1.20x\n");
    return 0;
}
