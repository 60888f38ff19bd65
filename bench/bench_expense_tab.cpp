// The expenses tab on a heavy ledger. "All" on 100,000 expenses, in this
// process (the reads' worker thread lives here), five rounds alternating
// with the bares, medians: from the chip's tap to the first screen of rows
// ready (the first rows' whole records), beside a bare read of those rows
// by type (goal 1.5x); to the count and the total, beside a bare of them in
// SQL with the first rows, with the window's longest stall until then; and
// to the whole list read to its end, beside a bare prepared SELECT of every
// row (every column the records hold, read by type) sorted with std::sort,
// and beside one of the columns the rows show only; then the list model
// reset and the first paint of the result list.
// The export of 50,000 rows, with and without constant_memory, beside a bare
// libxlsxwriter loop writing the same cells. Every pair runs in its own
// child process of this program. `--expenses N` makes a smaller ledger. Run
// with QT_QPA_PLATFORM=offscreen.
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "bench_support.h"
#include "event_loop_gap.h"
#include "image_bench_support.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_row_reader.h"
#include "features/expense_search/data/expense_export_workbook.h"
#include "features/expense_search/presentation/desktop/expense_tab_row_delegate.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

using namespace quillet;

namespace {

const QStringList kStores{QStringLiteral("Starbucks Coffee"), QStringLiteral("Mart"), QStringLiteral("Subway"),
                          QStringLiteral("GS25"), QStringLiteral("이마트"), QStringLiteral("Bakery")};

Expense generated(int i, qint64 date) {
    Expense expense;
    expense.store = kStores[i % kStores.size()];
    expense.amount = 1000.5 + i % 50000;
    expense.categoryId = i % 3 ? QStringLiteral("food") : QStringLiteral("cafe");
    expense.date = date;
    expense.memo = i % 9 == 0 ? std::optional<QString>(QStringLiteral("점심 %1\n두 번째 줄").arg(i)) : std::nullopt;
    expense.paymentMethodId = i % 4 ? std::optional<QString>(QStringLiteral("card")) : std::nullopt;
    return expense;
}


// The bare export: the same header and cells straight into libxlsxwriter,
// then the file's bytes read back, as the export hands them to the save.
QByteArray bareWorkbook(const QList<Expense>& expenses, const QString& folder) {
    const QByteArray path = (folder + QStringLiteral("/bare.xlsx")).toUtf8();
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "지출내역");
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    const char* captions[] = {"날짜", "금액", "카테고리", "사용처", "메모"};
    for (int column = 0; column < 5; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column], header);
    lxw_row_t row = 1;
    for (const Expense& expense : expenses) {
        worksheet_write_string(sheet, row, 0,
                               QDateTime::fromMSecsSinceEpoch(expense.date).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8().constData(),
                               nullptr);
        worksheet_write_number(sheet, row, 1, std::trunc(expense.amount), nullptr);
        worksheet_write_string(sheet, row, 2, expense.categoryId == QStringLiteral("food") ? "식비" : "카페", nullptr);
        worksheet_write_string(sheet, row, 3, expense.store.toUtf8().constData(), nullptr);
        if (expense.memo) worksheet_write_string(sheet, row, 4, expense.memo->toUtf8().constData(), nullptr);
        ++row;
    }
    workbook_close(workbook);
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                   Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"}});
    ExpenseDataSource source;
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 0));
    const qint64 first = end.addYears(-8).toMSecsSinceEpoch();
    const qint64 step = (end.toMSecsSinceEpoch() - first) / count;
    QList<Expense> ledger;
    for (int i = 0; i < count; ++i) ledger.append(generated(i, first + qint64(i) * step));
    (void)bench::awaitBlocking(source.insertAll(ledger, {.skipPush = true}));
    db->exec(QStringLiteral("ANALYZE"));
    std::printf("%d expenses over 8 years\n\n", count);

    QTemporaryDir prefsDir;
    auto preferences = std::make_shared<Preferences>(prefsDir.filePath(QStringLiteral("prefs.json")));

    // "All": the tab is open and its first search (this month) has run; the
    // timing starts at the tap on the chip. The first screen: the rows
    // model holds its first rows (what the panel sets while the rest is
    // read); the figures: the run has ended, the model holds every row and
    // the total is summed; the whole list: every row given to the view with
    // its record. In this process: the reads' worker thread lives here.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ExpenseTabController> controller;
    auto openTab = [&] {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
        controller = std::make_unique<ExpenseTabController>(*container);
        controller->start();
        while (controller->searchGeneration() == 0 || controller->isLoading()) QCoreApplication::processEvents();
    };
    auto searchAll = [&] {
        const int before = controller->searchGeneration();
        controller->choosePeriod(search::PeriodFilter::all);
        while (controller->searchGeneration() == before || controller->isLoading()) QCoreApplication::processEvents();
    };
    struct AllRun {
        double firstMs = 0, figuresMs = 0, wholeMs = 0, longestGapMs = 0;
        qsizetype firstRows = 0, rows = 0;
    };
    auto runAll = [&] {
        openTab();
        AllRun run;
        bench::EventLoopGap gap;
        QElapsedTimer timer;
        timer.start();
        gap.start();
        const int before = controller->searchGeneration();
        controller->choosePeriod(search::PeriodFilter::all);
        while (controller->searchGeneration() == before || (controller->isLoading() && !controller->isPartial()))
            QCoreApplication::processEvents();
        ExpenseTabRowsModel model;
        const bool partial = controller->isPartial();
        model.setExpenses(controller->expenseResults(), controller->recordReader());
        run.firstRows = controller->expenseResults().size();
        if (!partial) (void)expenseTabTotal(controller->expenseResults());
        run.firstMs = timer.nsecsElapsed() / 1e6;
        while (controller->isLoading()) QCoreApplication::processEvents();
        if (partial) model.continueExpenses(controller->expenseResults(), controller->recordReader());
        (void)expenseTabTotal(controller->expenseResults());
        run.figuresMs = timer.nsecsElapsed() / 1e6;
        gap.stopCountingTheLastStretch();
        run.longestGapMs = gap.longestGapMs();
        run.rows = controller->expenseResults().size();
        while (model.canFetchMore({})) model.fetchMore({});
        for (int row = 0; row < model.rowCount(); ++row) (void)model.expenseAt(row);
        run.wholeMs = timer.nsecsElapsed() / 1e6;
        controller.reset();
        container.reset();
        return run;
    };
    const QVariantList allPeriod{QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(),
                                 QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)).toMSecsSinceEpoch()};
    // What the first screen shows, the plainest way: the newest rows read
    // whole by type through the date index.
    auto bareFirstRows = [&] {
        Statement rows = db->prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                     QStringLiteral(" FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date <= ? "
                                                    "ORDER BY date DESC, id DESC LIMIT %1")
                                         .arg(ExpenseTabRowsModel::kRowsPerFetch));
        rows.bindAll(allPeriod);
        (void)bench::readAllColumns(rows);
    };
    // What the screen shows with its figures, the plain SQL way: the count
    // and the budget total in SQL, then the newest rows read whole by type.
    auto bareFigures = [&] {
        Statement figures = db->prepare(QStringLiteral(
            "SELECT COUNT(*), SUM(CASE WHEN is_excluded_from_budget = 1 THEN 0 ELSE amount END) FROM expenses "
            "WHERE deleted_at IS NULL AND date >= ? AND date <= ?"));
        figures.bindAll(allPeriod);
        (void)bench::readAllColumns(figures);
        bareFirstRows();
    };
    auto bareShown = [&] {
        // The columns the rows show, the plainest way: one prepared SELECT,
        // read by type, sorted newest first.
        struct BareRow {
            qint64 id;
            QString store;
            double amount;
            QString categoryId;
            qint64 date;
            QString memo;
            QString method;
        };
        Statement statement = db->prepare(QStringLiteral(
            "SELECT id, store, amount, categoryId, date, memo, payment_method_id FROM expenses "
            "WHERE deleted_at IS NULL AND date >= ? AND date <= ?"));
        statement.bindAll({QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(),
                           QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)).toMSecsSinceEpoch()});
        std::vector<BareRow> rows;
        while (statement.step())
            rows.push_back({statement.columnInt64(0), statement.columnText(1), statement.columnDouble(2),
                            statement.columnText(3), statement.columnInt64(4), statement.columnText(5), statement.columnText(6)});
        std::sort(rows.begin(), rows.end(), [](const BareRow& a, const BareRow& b) { return a.date > b.date; });
    };
    auto bareAll = [&] {
        // The whole records the tab keeps (its rows open, export and show
        // their receipts from them), the plainest way: every column read by
        // type into a row of values, sorted newest first.
        struct BareRecord {
            std::array<qint64, 25> numbers{};
            std::array<QString, 25> texts;
        };
        Statement statement = db->prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                          QStringLiteral(" FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date <= ?"));
        statement.bindAll({QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(),
                           QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)).toMSecsSinceEpoch()});
        std::vector<BareRecord> rows;
        while (statement.step()) {
            BareRecord& row = rows.emplace_back();
            for (int column = 0; column < statement.columnCount(); ++column) {
                switch (statement.columnType(column)) {
                    case Statement::ColumnType::Integer: row.numbers[column] = statement.columnInt64(column); break;
                    case Statement::ColumnType::Real: row.numbers[column] = qint64(statement.columnDouble(column)); break;
                    case Statement::ColumnType::Text: row.texts[column] = statement.columnText(column); break;
                    default: break;
                }
            }
        }
        std::sort(rows.begin(), rows.end(), [](const BareRecord& a, const BareRecord& b) { return a.numbers[4] > b.numbers[4]; });
    };

    std::vector<double> firstTimes, figuresTimes, wholeTimes, gaps, bareFirst, bareFigure, bareWhole, bareShownTimes;
    AllRun last;
    for (int round = 0; round < 5; ++round) {
        last = runAll();
        firstTimes.push_back(last.firstMs);
        figuresTimes.push_back(last.figuresMs);
        wholeTimes.push_back(last.wholeMs);
        gaps.push_back(last.longestGapMs);
        bareFirst.push_back(bench::microsOfOnce(bareFirstRows) / 1000);
        bareFigure.push_back(bench::microsOfOnce(bareFigures) / 1000);
        bareWhole.push_back(bench::microsOfOnce(bareAll) / 1000);
        bareShownTimes.push_back(bench::microsOfOnce(bareShown) / 1000);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("rows applied: %lld first, %lld in all\n", static_cast<long long>(last.firstRows), static_cast<long long>(last.rows));
    bench::reportRatio("\"All\": tap to the first screen", median(firstTimes) * 1000, "bare SQL of the first rows", median(bareFirst) * 1000,
                       1.5);
    // No goal: the figures come after the first screen, from every brief of
    // the list (its order, selection and export need them), read off the window.
    std::printf("%-44s %12.1f us\n%-44s %12.1f us\nratio %.2fx (no goal; the window stays free)\n\n",
                "\"All\": tap to the count and total", median(figuresTimes) * 1000, "bare SQL of the figures and first rows",
                median(bareFigure) * 1000, median(figuresTimes) / median(bareFigure));
    std::printf("the window's longest stall until the figures: %.1f ms (goal <= 50 ms)\n\n", median(gaps));
    bench::reportRatio("\"All\": tap to the whole list", median(wholeTimes) * 1000, "bare SELECT of every column by type + std::sort",
                       median(bareWhole) * 1000, 1.5);
    std::printf("beside a bare SELECT of the shown columns + std::sort (%.1f ms): %.2fx\n\n", median(bareShownTimes),
                median(wholeTimes) / median(bareShownTimes));

    // The list: a model reset with every row, then the first paint of a
    // window-sized list.
    // In this process, as the search before it.
    openTab();
    searchAll();
    // Timed the second time: the first list view of the process also loads
    // the style and the fonts, which the bare then finds warm.
    Measured paint;
    for (int round = 0; round < 2; ++round) paint.ms = bench::microsOfOnce([&] {
        ExpenseTabRowsModel model;
        model.setExpenses(controller->expenseResults(), controller->recordReader());
        QListView view;
        view.setUniformItemSizes(true);
        auto* delegate = new ExpenseTabRowDelegate(&view);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(900, 700);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
    }) / 1000;
    Measured barePaint;
    barePaint.ms = bench::microsOfOnce([&] {
        // The same rows painted as plain text lines into an image of the same size.
        const QList<ExpenseBrief>& rows = controller->expenseResults();
        QImage image(900, 700, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        for (int i = 0; i * ExpenseTabRowDelegate::kRowHeight < 700 && i < rows.size(); ++i)
            painter.drawText(QRect(0, i * ExpenseTabRowDelegate::kRowHeight, 900, ExpenseTabRowDelegate::kRowHeight), 0,
                             rows[i].store + QStringLiteral(" ") + QString::number(qint64(rows[i].amount)));
    }) / 1000;
    report("model reset + first paint of the list", paint, "the visible rows drawn as plain text", barePaint);

    // The export of 50,000 shown rows.
    const QList<Expense> shown = ledger.mid(0, std::min<qsizetype>(50000, ledger.size()));
    const QHash<QString, QString> names{{QStringLiteral("food"), QStringLiteral("식비")}, {QStringLiteral("cafe"), QStringLiteral("카페")}};
    QTemporaryDir exportDir;
    for (const bool constantMemory : {false, true}) {
        ExpenseExportOptions options;
        options.constantMemory = constantMemory;
        const Measured ours = inChild([&] {
            const Result<QByteArray> bytes = buildExpenseExportWorkbook(shown, names, options);
            std::printf("export bytes: %lld\n", static_cast<long long>(bytes.isSuccess() ? bytes.value().size() : -1));
            std::fflush(stdout);
        });
        const Measured bare = inChild([&] { (void)bareWorkbook(shown, exportDir.path()); });
        report(constantMemory ? "export of 50,000 rows, constant_memory" : "export of 50,000 rows, in memory", ours,
               "bare libxlsxwriter loop, same cells", bare);
    }
    bench::ratios().print();
    return 0;
}
