// The separate-ledger export on a large group: 100,000 expenses and 10,000
// incomes in the local mirror, from the call to the workbook's bytes, beside
// the plainest program writing the same cells: one SELECT per table with the
// same join and order, and a bare libxlsxwriter loop (constant_memory). Each
// runs in its own child process (time and peak memory); ours also reports the
// window's longest stall, measured by a 16 ms timer on the same thread.
// Both children first stand where a running window stands: its event loop
// has turned and the export has run once (on an empty group). Peak memory
// counts touched code pages too, and without this the export's first use of
// the event loop, its own code and lazily bound library symbols (some 4-5 MB,
// the same at every size, almost none of it allocated) were charged to it
// alone.
// Goals: time ≤ 1.3x, peak memory ≤ 1.2x, stall < 50 ms.
// `--expenses N` / `--incomes N` make a smaller group. Run with
// QT_QPA_PLATFORM=offscreen.
#include "await_blocking.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "image_bench_support.h"
#include "features/shared_ledger/domain/shared_ledger_export_service.h"
#include "l10n/app_localizations.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

using namespace quillet;

namespace {

const QString kBenchGroup = QStringLiteral("bench-group");
// Latin and Korean names are mixed so that both exports convert one-byte and multi-byte text.
const QStringList kBenchSharedStores{QStringLiteral("Starbucks Coffee"), QStringLiteral("Mart"), QStringLiteral("이마트"),
                                     QStringLiteral("GS25"), QStringLiteral("Bakery")};

// Dates go into the sheet as text in local time, cut to the minute: 09:05:59 is written as 09:05.
QByteArray localMinute(qint64 millis) {
    return QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8();
}

// Empty text writes no cell at all. libxlsxwriter copies the string, so callers can pass the bytes
// of a temporary.
void writeBareText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QByteArray& text) {
    if (!text.isEmpty()) worksheet_write_string(sheet, row, column, text.constData(), nullptr);
}

// Tabs appear in the order of these calls. Row 0 takes the headers, so data starts at row 1. The
// returned sheet belongs to the workbook and is freed with it by `workbook_close`.
lxw_worksheet* bareSheet(lxw_workbook* workbook, const char* name, const QStringList& headers, lxw_format* header) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name);
    for (int column = 0; column < headers.size(); ++column) {
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), column == 0 ? 18 : 16, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(column), headers.at(column).toUtf8().constData(), header);
    }
    return sheet;
}

// The same two large sheets the plainest way: every row read by type and
// written at once.
QByteArray bareSharedExport(Database& db, const QString& folder, const SharedLedgerExportLocalizedStrings& labels) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/bare.xlsx"));
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps just the current row of a sheet in memory and writes it out
    // when a later row starts. Rows must therefore be written in rising order, with a row's cells
    // complete before the next row begins. Each sheet has its own temporary file, which is why the
    // incomes can be filled before the expenses although their sheet was added second.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    // The summary gets its headers and no figures. It is added here to take the first tab, ahead
    // of the two large sheets.
    bareSheet(workbook, labels.summarySheetName.toUtf8().constData(), labels.summaryHeaders, header);
    lxw_worksheet* expenses = bareSheet(workbook, labels.expensesSheetName.toUtf8().constData(), labels.expenseHeaders, header);
    lxw_worksheet* incomes = bareSheet(workbook, labels.incomeSheetName.toUtf8().constData(), labels.incomeHeaders, header);

    // The LEFT JOIN keeps incomes without a category, which is half of the seeded ones; an inner
    // join would drop them. Matching the group as well as the id stops a category of another group
    // with the same id from supplying the name.
    Statement incomeRows = db.prepare(QStringLiteral(
        "SELECT i.date, i.amount, c.name, i.source, i.memo, i.created_by_user_id, i.deleted_at FROM shared_incomes i "
        "LEFT JOIN shared_income_categories c ON c.group_id = i.group_id AND c.id = i.shared_income_category_id "
        "WHERE i.group_id = ? AND i.deleted_at IS NULL ORDER BY i.date DESC, i.id DESC"));
    incomeRows.bind(1, kBenchGroup);
    lxw_row_t row = 1;
    while (incomeRows.step()) {
        writeBareText(incomes, row, 0, localMinute(incomeRows.columnInt64(0)));
        worksheet_write_number(incomes, row, 1, incomeRows.columnDouble(1), nullptr);
        writeBareText(incomes, row, 2, incomeRows.columnText(2).toUtf8());
        // Source, memo and creator sit at the same index in the query and in the sheet, so one
        // loop serves the three.
        for (int column = 3; column < 6; ++column) writeBareText(incomes, row, lxw_col_t(column), incomeRows.columnText(column).toUtf8());
        ++row;
    }
    // Eleven query columns become nine cells. Columns 8 and 9 are joined into cell 7, and from
    // there query and sheet indexes differ: the creator is query column 10 but cell 8.
    Statement expenseRows = db.prepare(QStringLiteral(
        "SELECT e.date, e.amount, c.name, e.store, e.memo, e.is_excluded_from_budget, e.is_fixed_expense, e.is_installment, "
        "e.installment_current, e.installment_months, e.created_by_user_id FROM shared_expenses e "
        "LEFT JOIN shared_categories c ON c.group_id = e.group_id AND c.id = e.shared_category_id "
        "WHERE e.group_id = ? AND e.deleted_at IS NULL ORDER BY e.date DESC, e.id DESC"));
    expenseRows.bind(1, kBenchGroup);
    row = 1;
    while (expenseRows.step()) {
        writeBareText(expenses, row, 0, localMinute(expenseRows.columnInt64(0)));
        worksheet_write_number(expenses, row, 1, expenseRows.columnDouble(1), nullptr);
        for (int column = 2; column < 5; ++column)
            writeBareText(expenses, row, lxw_col_t(column), expenseRows.columnText(column).toUtf8());
        worksheet_write_number(expenses, row, 5, double(expenseRows.columnInt64(5)), nullptr);
        worksheet_write_number(expenses, row, 6, double(expenseRows.columnInt64(6)), nullptr);
        // Column 7 is the instalment flag. A seeded instalment reads "3/12", and for other
        // expenses the cell stays out.
        if (expenseRows.columnInt64(7) != 0)
            writeBareText(expenses, row, 7,
                          (QString::number(expenseRows.columnInt64(8)) + QLatin1Char('/') +
                           QString::number(expenseRows.columnInt64(9))).toUtf8());
        writeBareText(expenses, row, 8, expenseRows.columnText(10).toUtf8());
        ++row;
    }
    // Adding these two after the large sheets puts them on the last tabs. Like the summary, they
    // carry headers alone.
    bareSheet(workbook, labels.categoriesSheetName.toUtf8().constData(), labels.categoryHeaders, header);
    bareSheet(workbook, labels.budgetSheetName.toUtf8().constData(), labels.budgetHeaders, header);
    // Closing assembles the zip file and frees the workbook with its sheets and formats. The file
    // is complete only after this call, so it can't be read back earlier.
    workbook_close(workbook);
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the mirror with one group, its budget, its categories and the two large tables. A single
// transaction spares SQLite a commit per row.
void fillSharedMirror(Database& db, int expenseCount, int incomeCount) {
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    const qint64 first = end.addYears(-4).toMSecsSinceEpoch();
    // Expenses and incomes are each spread evenly over this span, oldest first. Four years up to
    // 31 March 2025 are 1,461 days, so 100,000 expenses lie about 21 minutes apart.
    const qint64 span = end.toMSecsSinceEpoch() - first;
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO shared_groups (id, name, owner_user_id) VALUES (?, 'Family', 'owner')"), {kBenchGroup});
        db.execute(QStringLiteral("INSERT INTO shared_budgets (group_id, monthly_budget) VALUES (?, 2000000)"), {kBenchGroup});
        const char* categories[][2] = {{"food", "식비"}, {"cafe", "카페"}, {"home", "생활"}};
        for (int i = 0; i < 3; ++i)
            db.execute(QStringLiteral("INSERT INTO shared_categories (id, group_id, name, emoji, sortOrder) VALUES (?, ?, ?, '🍚', ?)"),
                       {QString::fromUtf8(categories[i][0]), kBenchGroup, QString::fromUtf8(categories[i][1]), i});
        db.execute(QStringLiteral("INSERT INTO shared_income_categories (id, group_id, name) VALUES ('salary', ?, '급여')"), {kBenchGroup});
        // One statement serves the whole loop. Each turn clears it, binds it, executes it and
        // resets it, so no value of the previous row can stay behind.
        CachedStatement expense = db.insertStatement(
            QStringLiteral("shared_expenses"),
            {"group_id", "shared_category_id", "created_by_user_id", "store", "amount", "date", "memo", "is_installment",
             "installment_current", "installment_months"});
        for (int i = 0; i < expenseCount; ++i) {
            expense->clearBindings();
            // One expense in twenty is an instalment, 5,000 of 100,000. The others store NULL for
            // the two month counts.
            const bool installment = i % 20 == 0;
            // Every seventh amount ends in a half, so row 7 costs 1007.5 and the number cells
            // aren't all whole. Every ninth row has a Korean memo, and the rest bind NULL.
            expense->bindAll({kBenchGroup, QString::fromUtf8(categories[i % 3][0]), QStringLiteral("user-1"),
                              kBenchSharedStores[i % kBenchSharedStores.size()], 1000.0 + i % 50000 + (i % 7 == 0 ? 0.5 : 0),
                              first + qint64(i) * (span / std::max(expenseCount, 1)),
                              i % 9 == 0 ? QVariant(QStringLiteral("점심 %1").arg(i)) : QVariant(), installment ? 1 : 0,
                              installment ? QVariant(3) : QVariant(), installment ? QVariant(12) : QVariant()});
            expense->execute();
            expense->reset();
        }
        CachedStatement income = db.insertStatement(
            QStringLiteral("shared_incomes"), {"group_id", "shared_income_category_id", "created_by_user_id", "amount", "date", "source"});
        for (int i = 0; i < incomeCount; ++i) {
            income->clearBindings();
            // Odd rows are in the salary category and even rows have none, which exercises both
            // outcomes of the export's join.
            income->bindAll({kBenchGroup, i % 2 ? QVariant(QStringLiteral("salary")) : QVariant(), QStringLiteral("user-2"),
                             3000000.0 + i, first + qint64(i) * (span / std::max(incomeCount, 1)), QStringLiteral("회사")});
            income->execute();
            income->reset();
        }
    });
    // Gives SQLite's planner statistics on the filled tables. It runs before either export, so
    // both plan their queries from the same figures.
    db.execute(QStringLiteral("ANALYZE"));
}

}  // namespace

// The mirror is filled once here, before the children start, so neither measurement includes that
// work. The goals are printed for the reader and the exit status stays 0 whether or not they are
// met.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    const int expenseCount = bench::intOption(argc, argv, "--expenses", 100000);
    const int incomeCount = bench::intOption(argc, argv, "--incomes", 10000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    fillSharedMirror(*db, expenseCount, incomeCount);
    // One set of Korean labels goes to both exports, so their header cells hold the same
    // multi-byte text.
    const SharedLedgerExportLocalizedStrings labels =
        buildSharedLedgerExportLocalizedStrings(*lookupAppLocalizations(QLocale(QLocale::Korean)));
    std::printf("%d shared expenses over 4 years, %d shared incomes\n\n", expenseCount, incomeCount);

    const SharedLedgerExportService service(ExpenseDatabase::instance());
    // Both children get this same preparation. The group it exports was not inserted by
    // fillSharedMirror, so no expense or income rows are read, and the stall timer is started once
    // too so that its code is already loaded when the measured run begins.
    const auto likeARunningWindow = [&] {
        bench::EventLoopGap frames;
        frames.start();
        (void)bench::awaitBlocking(service.exportToBytes(QStringLiteral("warm-up-group"), QStringLiteral("Warm-up"), false, labels, {}));
        // Turns the event loop for 50 ms, in passes of up to 5 ms, whether or not events are
        // waiting.
        QElapsedTimer turning;
        turning.start();
        while (turning.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        frames.stop();
    };
    const Measured ours = inChild(likeARunningWindow, [&] {
        int progressCalls = 0;
        bench::EventLoopGap gap;
        // The timer surrounds the export alone, so the longest gap is time in which this thread
        // didn't get back to its event loop.
        gap.start();
        const QByteArray bytes = bench::awaitBlocking(service.exportToBytes(
            kBenchGroup, QStringLiteral("Family"), false, labels, [&progressCalls](int, int) { ++progressCalls; }));
        gap.stop();
        // Printed from inside the child, because the byte count and the progress count are local
        // to this run.
        std::printf("export bytes: %lld, progress reports: %d, longest stall of the window: %.1f ms (goal < 50 ms)\n",
                    static_cast<long long>(bytes.size()), progressCalls, gap.longestGapMs());
        // Output to a pipe is buffered, and text still in the buffer is lost if a process ends
        // without the usual exit steps.
        std::fflush(stdout);
    });
    // Created out here so that the folder is there before the bare run starts and is removed only
    // at the end of main.
    QTemporaryDir exportDir;
    const Measured bare = inChild(likeARunningWindow, [&] { (void)bareSharedExport(*db, exportDir.path(), labels); });
    report("separate-ledger export (paged reads, zip on a worker)", ours, "bare SELECT + libxlsxwriter loop", bare);
    std::printf("goal: time <= 1.30x, peak <= 1.20x\n");
    return 0;
}
