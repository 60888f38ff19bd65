// The workbook reader and the two spreadsheet paths that run beside the
// window, at a heavy user's size:
// - XlsxReader over a 50,000-row workbook (a date, an amount and three texts
//   a row, the texts shared strings), beside the plainest program doing the
//   essential work: minizip unzipping the shared strings and the sheet, and
//   one pass over each finding every value (goal <= 2x); the full XML reader
//   the scanner falls back to is shown too;
// - the bulk entry import of that workbook, read on a worker thread while
//   the window's event loop runs, and the expense export of 100,000 rows
//   written on a worker thread: the window's longest stall (goal < 50 ms).
// `--rows N` / `--expenses N` change the sizes; `--keep PATH` leaves the
// workbook there (to time other readers on the same file). Run with
// QT_QPA_PLATFORM=offscreen.
#include "bench_support.h"
#include "bare_unzip.h"
#include "event_loop_gap.h"
#include "features/bulk_entry/domain/bulk_workbook_file.h"
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/expense_search/data/expense_export_workbook.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/xlsx/xlsx_parts.h"
#include "platform/xlsx/xlsx_reader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>

using namespace quillet;

namespace {

void writeReaderBenchWorkbook(const QString& path, int rows) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "지출내역");
    const char* captions[] = {"날짜", "금액", "카테고리", "사용처", "메모"};
    for (int column = 0; column < 5; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column], nullptr);
    const char* categories[] = {"식비", "교통", "カフェ", "Shopping"};
    for (int i = 1; i <= rows; ++i) {
        lxw_datetime when{2020 + i % 6, i % 12 + 1, i % 28 + 1, 0, 0, 0};
        worksheet_write_datetime(sheet, lxw_row_t(i), 0, &when, date);
        worksheet_write_number(sheet, lxw_row_t(i), 1, 1000 + (i * 37) % 90000 + (i % 4) * 0.25, nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 2, categories[i % 4], nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 3, QStringLiteral("가게 %1").arg(i % 300).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 4, QStringLiteral("memo %1 メモ").arg(i).toUtf8().constData(), nullptr);
    }
    workbook_close(workbook);
}

// Every value of a part: the bytes between each `open` tag and the next '<'.
qsizetype bareValueScan(const QByteArray& xml, const char* open) {
    qsizetype total = 0;
    const size_t openLength = std::strlen(open);
    const char* at = xml.constData();
    const char* end = at + xml.size();
    while ((at = static_cast<const char*>(memmem(at, size_t(end - at), open, openLength)))) {
        const char* value = static_cast<const char*>(std::memchr(at, '>', size_t(end - at)));
        if (!value) break;
        const char* close = static_cast<const char*>(std::memchr(value, '<', size_t(end - value)));
        if (!close) break;
        total += close - value - 1;
        at = close;
    }
    return total;
}

qsizetype bareRead(const QString& path) {
    return bareValueScan(bench::bareUnzipEntry(path, "xl/sharedStrings.xml"), "<t") +
           bareValueScan(bench::bareUnzipEntry(path, "xl/worksheets/sheet1.xml"), "<v>");
}

// The full XML reader on the same parts, as every workbook was read before.
qsizetype fullXmlReaderRead(const QString& path) {
    const QList<QString> strings = xlsx::parseSharedStringsWithXmlReader(bench::bareUnzipEntry(path, "xl/sharedStrings.xml"));
    const QList<XlsxNumberKind> styles = xlsx::parseCellStyles(bench::bareUnzipEntry(path, "xl/styles.xml"));
    const XlsxLimits limits;
    XlsxSheet sheet;
    xlsx::parseWorksheetWithXmlReader(bench::bareUnzipEntry(path, "xl/worksheets/sheet1.xml"), {strings, styles, false, limits}, sheet);
    return sheet.rows.size();
}

double bestOfMs(int rounds, const std::function<void()>& work) {
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) best = std::min(best, bench::timeMs(work));
    return best;
}

// Runs the task on the event loop with the 16 ms frame timer going: its
// time and the longest stall, the stretch after its end counted.
std::pair<double, double> onTheLoop(QCoro::Task<void> task, bool& done) {
    bench::EventLoopGap gap;
    QElapsedTimer clock;
    clock.start();
    gap.start();
    // Waits as the window does (the frame timer wakes it), not spinning
    // against the worker for the processor.
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    gap.stopCountingTheLastStretch();
    (void)task;
    return {ms, gap.longestGapMs()};
}

QList<Expense> exportBenchExpenses(int count) {
    QList<Expense> expenses;
    expenses.reserve(count);
    for (int i = 0; i < count; ++i) {
        Expense expense;
        expense.id = i + 1;
        expense.store = QStringLiteral("Store %1").arg(i % 500);
        expense.amount = 1000 + (i * 13) % 90000;
        expense.categoryId = i % 3 == 0 ? QStringLiteral("food") : QStringLiteral("cafe");
        expense.date = QDateTime(QDate(2018, 1, 1).addDays(i % 2900), QTime(12, 0)).toMSecsSinceEpoch();
        if (i % 4 == 0) expense.memo = QStringLiteral("memo %1").arg(i);
        expenses.append(expense);
    }
    return expenses;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int rows = bench::intOption(argc, argv, "--rows", 50000);
    const int expenseCount = bench::intOption(argc, argv, "--expenses", 100000);
    QString keep;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--keep") keep = QString::fromLocal8Bit(argv[i + 1]);
    QTemporaryDir dir;
    const QString book = keep.isEmpty() ? dir.filePath(QStringLiteral("book.xlsx")) : keep;
    writeReaderBenchWorkbook(book, rows);
    QFile file(book);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();

    // The reader against the bare unzip and scan.
    int cells = 0;
    const double ours = bestOfMs(5, [&] {
        const Result<XlsxWorkbook> workbook = XlsxReader::read(bytes);
        cells = 0;
        for (const XlsxRow& row : workbook.value().sheets.at(0).rows) cells += int(row.cells.size());
    });
    qsizetype bareBytes = 0;
    const double bare = bestOfMs(5, [&] { bareBytes = bareRead(book); });
    qsizetype fullRows = 0;
    const double full = bestOfMs(3, [&] { fullRows = fullXmlReaderRead(book); });
    std::printf("workbook of %d rows, %lld bytes: %d cells read\n", rows, static_cast<long long>(bytes.size()), cells);
    std::printf("full XML reader (the fallback), %lld rows %9.2f ms\n", static_cast<long long>(fullRows), full);
    bench::reportRatio("XlsxReader::read of the workbook", ours * 1000, "bare unzip + value scan", bare * 1000, 2.0);

    // The bulk entry import, read on a worker thread.
    {
        BulkExpenseGridModel model;
        bool done = false;
        int percentSeen = 0;
        int recordCount = 0;
        auto task = [](const QString& path, BulkExpenseGridModel& grid, int& seen, int& records, bool& finished) -> QCoro::Task<void> {
            // Named, not temporaries of the co_await (which this compiler may destroy twice).
            BulkSheetNames names{QStringLiteral("지출내역"), QStringLiteral("사용안내"), QStringLiteral("수입내역")};
            std::function<void(int)> progress = [&seen](int percent) { seen = percent; };
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            const BulkWorkbookFile read =
                co_await BulkWorkbookFile::readOnWorker(path, std::move(names), std::move(progress), cancelled);
            grid.replaceWithRecords(read.content.records);
            records = int(read.content.records.size());
            finished = true;
        }(book, model, percentSeen, recordCount, done);
        const auto [ms, stall] = onTheLoop(std::move(task), done);
        std::printf("bulk import of %d records off the window's thread %9.2f ms, last progress %d%%, longest stall %.1f ms "
                    "(goal < 50 ms)\n\n",
                    recordCount, ms, percentSeen, stall);
    }

    // The expense export, written on a worker thread.
    {
        const QList<Expense> expenses = exportBenchExpenses(expenseCount);
        const QHash<QString, QString> names{{QStringLiteral("food"), QStringLiteral("식비")},
                                            {QStringLiteral("cafe"), QStringLiteral("カフェ")}};
        ExpenseExportOptions options;
        options.constantMemory = true;
        const double direct = bestOfMs(1, [&] { (void)buildExpenseExportWorkbook(expenses, names, options); });
        bool done = false;
        qsizetype written = 0;
        int percentSeen = 0;
        auto task = [](QList<Expense> rows, QHash<QString, QString> categoryNames, ExpenseExportOptions exportOptions,
                       int& seen, qsizetype& size, bool& finished) -> QCoro::Task<void> {
            std::function<void(int)> progress = [&seen](int percent) { seen = percent; };
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            const Result<QByteArray> workbook = co_await buildExpenseExportWorkbookOnWorker(
                std::move(rows), std::move(categoryNames), exportOptions, std::move(progress), cancelled);
            size = workbook.isSuccess() ? workbook.value().size() : -1;
            finished = true;
        }(expenses, names, options, percentSeen, written, done);
        const auto [ms, stall] = onTheLoop(std::move(task), done);
        std::printf("export of %d expenses on the window's thread (before) %9.2f ms\n"
                    "export off the window's thread                  %9.2f ms, %lld bytes, last progress %d%%, "
                    "longest stall %.1f ms (goal < 50 ms)\n\n",
                    expenseCount, direct, ms, static_cast<long long>(written), percentSeen, stall);
    }
    bench::ratios().print();
    return 0;
}
