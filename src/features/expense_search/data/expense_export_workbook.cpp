/*
 * Turns expenses into an .xlsx workbook in memory and saves such bytes to disk, each either
 * directly or on a pool thread. The overloads for full expenses reduce them to briefs, so one
 * function does the writing. The worker variants wrap the direct ones in a promise whose future
 * the caller awaits. Progress and cancelling pass through ExpenseExportOptions: the writing loop
 * reports to one and looks at the other at intervals.
 */
#include "features/expense_search/data/expense_export_workbook.h"

#include "core/utils/application_thread_progress.h"

#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <xlsxwriter.h>

#include <cmath>

namespace quillet {

namespace {

// Picks one of three UTF-8 texts. English stands after the switch, so a value outside the listed
// languages also ends there.
QString pick(AppLanguage language, const char* ko, const char* ja, const char* en) {
    switch (language) {
        case AppLanguage::Korean: return QString::fromUtf8(ko);
        case AppLanguage::Japanese: return QString::fromUtf8(ja);
        case AppLanguage::English: break;
    }
    return QString::fromUtf8(en);
}

// Shown after "Export failed: ", in the language of the export.
QString exportFileNotCreated(AppLanguage language) {
    return pick(language, "파일 생성 실패", "ファイルを作成できませんでした", "the file could not be created");
}

// How often the writing looks at the cancel flag and tells its progress.
constexpr int kExportRowsPerLook = 2000;

}  // namespace

QString expenseExportFileName(const QDateTime& localTime) {
    // The name is exact to the second, so two exports within the same second get the same name.
    return QStringLiteral("expense_export_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

Result<QByteArray> buildExpenseExportWorkbook(const QList<Expense>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options) {
    return buildExpenseExportWorkbook(briefsOf(expenses), categoryNames, options);
}

Result<QByteArray> buildExpenseExportWorkbook(const QList<ExpenseBrief>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options) {
    XlsxWorkbookWriter writer(options.constantMemory);
    if (!writer.isOpen()) return Failure(exportFileNotCreated(options.language));
    lxw_workbook* workbook = writer.workbook();
    const QByteArray sheetName = pick(options.language, "지출내역", "支出一覧", "Expenses").toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());

    lxw_format* header = writer.addHeaderFormat();
    // Stays null without cents, and a null format means the default cell format.
    lxw_format* cents = nullptr;
    if (options.withCents) {
        cents = workbook_add_format(workbook);
        format_set_num_format(cents, "0.00");
    }

    // The order here fixes the columns: the row cells, the texts array (column 2 is its entry 0)
    // and the widths below all follow it and must change together.
    const QString headers[] = {pick(options.language, "날짜", "日付", "Date"), pick(options.language, "금액", "金額", "Amount"),
                               pick(options.language, "카테고리", "カテゴリー", "Category"),
                               pick(options.language, "사용처", "利用先", "Store"), pick(options.language, "메모", "メモ", "Memo")};
    for (int column = 0; column < 5; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), headers[column].toUtf8().constData(), header);

    const QString other = pick(options.language, "기타", "その他", "Other");
    const int total = int(expenses.size());
    // Row 0 holds the headers, so while row N is about to be written, N - 1 expenses are done.
    // Rows are written strictly downwards, which libxlsxwriter requires in its constant memory
    // mode.
    lxw_row_t row = 1;
    for (const ExpenseBrief& expense : expenses) {
        // The first look comes at row 2001, when 2000 expenses are written, the next at row 4001.
        // Row 1 also has remainder 1 and is left out because nothing is written yet.
        if (row % kExportRowsPerLook == 1 && row > 1) {
            if (options.cancelled && options.cancelled->load(std::memory_order_relaxed))
                return Failure(QString::fromUtf8(kExpenseExportCancelledMessage));
            if (options.progress) options.progress(int(row - 1), total);
        }
        // The milliseconds are shown in the machine's local time zone, and the cell holds text
        // rather than a spreadsheet date.
        const QString when = QDateTime::fromMSecsSinceEpoch(expense.date).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        worksheet_write_string(sheet, row, 0, when.toUtf8().constData(), nullptr);
        // With cents, 12.346 is rounded to 12.35. Without them the fraction is cut toward zero:
        // 1999.9 becomes 1999 and -1999.9 becomes -1999.
        if (options.withCents) worksheet_write_number(sheet, row, 1, std::round(expense.amount * 100) / 100, cents);
        else worksheet_write_number(sheet, row, 1, std::trunc(expense.amount), nullptr);
        // The byte arrays keep the converted texts alive while the C library reads them through
        // plain pointers. An unknown category id gets the "other" name, and a missing memo becomes
        // an empty text.
        const QByteArray texts[] = {XlsxWorkbookWriter::cellText(categoryNames.value(expense.categoryId, other)),
                                    XlsxWorkbookWriter::cellText(expense.store),
                                    XlsxWorkbookWriter::cellText(expense.memo.value_or(QString()))};
        for (int column = 2; column < 5; ++column)
            worksheet_write_string(sheet, row, lxw_col_t(column), texts[column - 2].constData(), nullptr);
        ++row;
    }
    const double widths[] = {18, 12, 12, 20, 25};
    for (int column = 0; column < 5; ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column], nullptr);

    // One more look before the file is put together: the loop never looks in an export of 2000
    // rows or fewer, nor after its last full interval.
    if (options.cancelled && options.cancelled->load(std::memory_order_relaxed))
        return Failure(QString::fromUtf8(kExpenseExportCancelledMessage));
    Result<QByteArray> bytes = writer.finish();
    if (bytes.isFailure()) return Failure(exportFileNotCreated(options.language) + QStringLiteral(": ") + bytes.message());
    // Reports the full count only after the workbook is finished, so a failed export does not
    // reach 100 percent here.
    if (options.progress) options.progress(total, total);
    return bytes;
}

QCoro::Task<Result<QByteArray>> buildExpenseExportWorkbookOnWorker(QList<Expense> expenses, QHash<QString, QString> categoryNames,
                                                                   ExpenseExportOptions options, std::function<void(int)> percent,
                                                                   std::shared_ptr<std::atomic<bool>> cancelled) {
    // The reduction to briefs still runs on the caller's thread; only the writing goes to the
    // pool.
    QList<ExpenseBrief> briefs = briefsOf(expenses);
    Result<QByteArray> built = co_await buildExpenseExportWorkbookOnWorker(std::move(briefs), std::move(categoryNames), std::move(options),
                                                                           std::move(percent), std::move(cancelled));
    co_return built;
}

QCoro::Task<Result<QByteArray>> buildExpenseExportWorkbookOnWorker(QList<ExpenseBrief> expenses, QHash<QString, QString> categoryNames,
                                                                   ExpenseExportOptions options, std::function<void(int)> percent,
                                                                   std::shared_ptr<std::atomic<bool>> cancelled) {
    if (std::function<void(int)> report = progressOnApplicationThread(std::move(percent)))
        options.progress = [report](int written, int total) { report(total > 0 ? int(qint64(written) * 100 / total) : 100); };
    // Replaces whatever flag the options held. The options keep only a raw pointer, so the lambda
    // below captures the shared pointer too and the flag lives as long as the writing.
    options.cancelled = cancelled.get();
    // A QPromise can be moved but not copied, so a shared pointer holds it and the pool's lambda
    // stays copyable.
    auto promise = std::make_shared<QPromise<Result<QByteArray>>>();
    QFuture<Result<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, expenses = std::move(expenses), categoryNames = std::move(categoryNames), options = std::move(options), cancelled] {
            // The result goes in before finish(), which completes the future and lets the waiting
            // coroutine go on; results added later would be ignored.
            promise->addResult(buildExpenseExportWorkbook(expenses, categoryNames, options));
            promise->finish();
        });
    co_return co_await future;
}

Result<void> saveExportFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failure(file.errorString());
    // A short write counts as a failure as well. The error text is copied before cancelWriting(),
    // and the file already at the path stays as it was.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Failure(error);
    }
    if (!file.commit()) return Failure(file.errorString());
    return Success<void>{};
}

QCoro::Task<Result<void>> saveExportFileOnWorker(QString path, QByteArray bytes) {
    auto promise = std::make_shared<QPromise<Result<void>>>();
    QFuture<Result<void>> future = promise->future();
    promise->start();
    // Path and bytes move into the lambda, so the worker depends on nothing that the caller owns.
    QThreadPool::globalInstance()->start([promise, path = std::move(path), bytes = std::move(bytes)] {
        promise->addResult(saveExportFile(path, bytes));
        promise->finish();
    });
    co_return co_await future;
}

}  // namespace quillet
