// The bulk entry grid at a heavy user's size, each beside the same work done
// the plainest way in this program, with the ratio:
// - a paste of 5,000 spreadsheet rows into a painted grid, against a bare
//   split of the same text into cells;
// - the import of a 10,000-row workbook (read, records, grid rows), against
//   a bare minizip and QXmlStreamReader pass over the same sheet, with the
//   peak memory of each;
// - the save of 5,000 rows through the repository into a ledger of 100,000
//   expenses (rows per second and the longest stall of the event loop),
//   against a bare parse and one-transaction insert into the same ledger.
// "--load N" runs it beside N processes spinning on the CPU.
#include "busy_load.h"
#include "platform/clock/local_time_zone_file.h"
#include "bench_support.h"
#include "bare_unzip.h"
#include "event_loop_gap.h"
#include "core/database/statement.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/bulk_entry/domain/bulk_entry_saver.h"
#include "features/bulk_entry/domain/bulk_workbook_parser.h"
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/bulk_entry/presentation/desktop/bulk_expense_grid_view.h"
#include "features/income/domain/income_repository.h"
#include "platform/paths/app_paths.h"
#include "platform/xlsx/xlsx_reader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

#include <cstdio>

using namespace quillet;

namespace {

// The peak resident memory in KiB since the last reset.
long peakKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

QString pasteText(int rows) {
    QStringList lines;
    for (int i = 0; i < rows; ++i)
        lines << QStringLiteral("2025-%1-%2\t%3원\t식비\t가게 %4\t메모 %5")
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(1000 + i * 7)
                     .arg(i % 300)
                     .arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

QString writeWorkbook(const QString& path, int rows) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "지출내역");
    for (int column = 0; column < 5; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), "title", nullptr);
    for (int i = 1; i <= rows; ++i) {
        lxw_datetime when{2025, i % 12 + 1, i % 28 + 1, 0, 0, 0};
        worksheet_write_datetime(sheet, lxw_row_t(i), 0, &when, date);
        worksheet_write_number(sheet, lxw_row_t(i), 1, 1000 + i * 7, nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 2, "식비", nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 3, QStringLiteral("가게 %1").arg(i % 300).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(i), 4, QStringLiteral("메모 %1").arg(i).toUtf8().constData(), nullptr);
    }
    workbook_close(workbook);
    return path;
}

// Every text of the shared strings and every cell value of the sheet.
qsizetype bareImport(const QString& path) {
    qsizetype total = 0;
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        QXmlStreamReader reader(bench::bareUnzipEntry(path, part));
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                (reader.name() == QLatin1StringView("t") || reader.name() == QLatin1StringView("v")))
                total += reader.readElementText().size();
        }
    }
    return total;
}

struct NoIncomes : IncomeRepository {
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("no incomes in this bench")); }
};

}  // namespace

int main(int argc, char** argv) {
    const bench::BusyLoad load(bench::BusyLoad::countFrom(argc, argv));
    pinLocalTimeZoneFile();  // as the application does at start
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    bench::Ratios ratios;

    // Paste into a painted grid.
    const QString text = pasteText(5000);
    double paste = 1e18;
    double bareSplit = 1e18;
    for (int round = 0; round < 5; ++round) {
        BulkExpenseGridModel model;
        BulkExpenseGridView view(&model);
        view.resize(1200, 700);
        view.show();
        QApplication::processEvents();
        paste = std::min(paste, bench::timeMs([&] {
                             model.paste(text, 0, 0);
                             view.viewport()->repaint();
                         }));
        bareSplit = std::min(bareSplit, bench::timeMs([&] {
                                 qsizetype cells = 0;
                                 for (const QString& line : text.split(QLatin1Char('\n')))
                                     cells += line.split(QLatin1Char('\t')).size();
                                 (void)cells;
                             }));
    }
    std::printf("paste of 5,000 rows, painted          %9.2f ms\nbare split into cells                 %9.2f ms\n\n", paste,
                bareSplit);
    ratios.add("paste of 5,000 rows vs bare split", paste, bareSplit);

    // Import of a 10,000-row workbook.
    const QString book = writeWorkbook(dir.filePath(QStringLiteral("book.xlsx")), 10000);
    QFile file(book);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    resetPeak();
    const long before = peakKib();
    const double bare = bench::timeMs([&] { (void)bareImport(book); });
    const long barePeak = peakKib() - before;
    BulkExpenseGridModel importModel;
    resetPeak();
    const long beforeOurs = peakKib();
    const double import = bench::timeMs([&] {
        const auto workbook = XlsxReader::read(bytes);
        const BulkWorkbookContent content = parseBulkWorkbook(workbook.value(), {});
        importModel.replaceWithRecords(content.records);
    });
    const long oursPeak = peakKib() - beforeOurs;
    std::printf("import of 10,000 rows into the grid    %9.2f ms, peak +%ld KiB (%d rows)\n"
                "bare minizip + QXmlStreamReader pass  %9.2f ms, peak +%ld KiB\n\n",
                import, oursPeak, importModel.rowCount(), bare, barePeak);
    ratios.add("import of 10,000 rows vs bare pass", import, bare);

    // Save of 5,000 rows into a heavy user's ledger (100,000 expenses, or
    // `--expenses N`): the bare insert goes into the same ledger after the
    // save's rows are removed again.
    const std::shared_ptr<Database> db = bench::openBlocking();
    const int ledgerSize = bench::intOption(argc, argv, "--expenses", 100000);
    db->transaction([&] {
        Statement insert = db->prepare(QStringLiteral(
            "INSERT INTO expenses (store, amount, categoryId, date, items, created_at, updated_at, cloud_id, is_dirty) "
            "VALUES (?, ?, 'food', ?, '[]', ?, ?, ?, 0)"));
        const QString stamp = QStringLiteral("2024-01-01T09:00:00.000");
        const qint64 firstDay = QDateTime(QDate(2017, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < ledgerSize; ++i) {
            insert.bindAll({QStringLiteral("가게 %1").arg(i % 300), 1000.0 + i % 50000, firstDay + qint64(i) * 8 * 365 * 86400000LL / ledgerSize,
                            stamp, stamp, QStringLiteral("ledger-%1").arg(i)});
            insert.step();
            insert.reset();
        }
    });
    db->exec(QStringLiteral("ANALYZE"));
    const qint64 lastLedgerRow = db->queryValue(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong();
    BulkExpenseGridModel saveModel;
    saveModel.paste(text, 0, 0);
    QList<std::pair<qint64, BulkExpenseRow>> rows;
    for (int i = 0; i < saveModel.rowCount(); ++i)
        if (saveModel.row(i).isValid()) rows.append({saveModel.rowKey(i), saveModel.row(i)});
    Category food;
    food.id = QStringLiteral("food");
    BulkEntrySaver saver(std::make_shared<ExpenseRepositoryImpl>(), std::make_shared<NoIncomes>());
    bench::EventLoopGap stalls;
    bool done = false;
    BulkSaveOutcome outcome;
    QElapsedTimer saveTimer;
    saveTimer.start();
    stalls.start();
    [](BulkEntrySaver& s, QList<std::pair<qint64, BulkExpenseRow>> r, Category c, BulkSaveOutcome& out,
       bool& finished) -> QCoro::Task<void> {
        QList<Category> categories{c};
        out = co_await s.save(std::move(r), std::move(categories));
        finished = true;
    }(saver, rows, food, outcome, done);
    // Waits in the event loop as the window does: a spinning wait made the
    // window's thread a busy one, taken off its core behind the load.
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double save = double(saveTimer.nsecsElapsed()) / 1e6;
    stalls.stop();

    db->execute(QStringLiteral("DELETE FROM expenses WHERE id > ?"), {lastLedgerRow});
    // The plainest save of the same rows: each date and amount parsed from
    // the grid's texts, one prepared insert per row in one transaction.
    const QString defaultCategory = BulkEntrySaver::defaultExpenseCategoryId({food});
    const double bareInsert = bench::timeMs([&] {
        db->transaction([&] {
            Statement insert = db->prepare(QStringLiteral(
                "INSERT INTO expenses (store, amount, categoryId, date, memo, created_at, updated_at, cloud_id, is_dirty) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"));
            const QString now = QStringLiteral("2025-03-10T09:00:00.000");
            for (int i = 0; i < rows.size(); ++i) {
                const BulkExpenseRow& row = rows[i].second;
                const qint64 date = QDateTime(QDate::fromString(row.dateText.trimmed(), Qt::ISODate), QTime(0, 0)).toMSecsSinceEpoch();
                QString amount = row.amountText;
                amount.remove(QStringLiteral("원")).remove(QLatin1Char(','));
                insert.bindAll({row.storeText, amount.trimmed().toDouble(), row.categoryId.value_or(defaultCategory), date,
                                row.memoText.isEmpty() ? QVariant() : QVariant(row.memoText), now, now,
                                QUuid::createUuid().toString(QUuid::WithoutBraces)});
                insert.step();
                insert.reset();
            }
        });
    });
    std::printf("save of %d rows                      %9.2f ms, %.0f rows/s, longest stall %.2f ms\n"
                "bare insert in one transaction        %9.2f ms, %.0f rows/s\n\n",
                outcome.saved, save, outcome.saved / (save / 1000.0), stalls.longestGapMs(), bareInsert,
                rows.size() / (bareInsert / 1000.0));
    ratios.add("save of 5,000 rows vs bare transaction", save, bareInsert);
    ratios.print();
    std::printf("goal: save <= 1.50x, longest stall of the save <= 50 ms (%.2f ms: %s)\n", stalls.longestGapMs(),
                stalls.longestGapMs() <= 50 ? "met" : "missed");
    return 0;
}
