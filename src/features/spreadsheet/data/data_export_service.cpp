/*
 * Gathers expenses, incomes and category names into one content value, then has a worker thread
 * turn it into workbook bytes. The reads come first and run one after another; the worker gets the
 * content by move and touches no store. Failures from the reads and the writer arrive as Result
 * values, and those that end the export are thrown as Error with a localized text.
 */
#include "features/spreadsheet/data/data_export_service.h"

#include "base/error.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_repository.h"
#include "features/spreadsheet/data/data_export_workbook.h"
#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
#include "services/category_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The workbook is sorted, written and zipped on a worker thread, so that a
// ledger of a hundred thousand rows does not hold the window; the progress
// comes back to the caller's thread.
QCoro::Task<Result<QByteArray>> writeDataExportOnWorker(DataExportContent content, ExportLocalizedStrings texts,
                                                        DataExportOptions options) {
    // Shared because the thread pool's std::function must be copyable, while a QPromise can only
    // be moved.
    auto promise = std::make_shared<QPromise<Result<QByteArray>>>();
    QFuture<Result<QByteArray>> future = promise->future();
    promise->start();
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    std::function<void(int, int)> progress;
    if (options.progress && application) {
        // Runs on the worker and only posts the report to the application object, so the caller's
        // function runs in that object's thread.
        progress = [application, report = options.progress](int written, int total) {
            if (application)
                QMetaObject::invokeMethod(application, [report, written, total] { report(written, total); },
                                          Qt::QueuedConnection);
        };
    }
    QThreadPool::globalInstance()->start(
        [promise, content = std::move(content), texts = std::move(texts), withCents = options.withCents, progress]() mutable {
            promise->addResult(writeDataExportWorkbook(std::move(content), texts, withCents, progress));
            promise->finish();
        });
    co_return co_await future;
}

}  // namespace

DataExportService::DataExportService(SpreadsheetLedgerStores stores, CategoryService& categories)
    : _stores(std::move(stores)), _categories(categories) {}

DataExportService DataExportService::forPersonalLedger(ProviderContainer& container) {
    return DataExportService(SpreadsheetLedgerStores::personal(container), CategoryService::instance());
}

QCoro::Task<QByteArray> DataExportService::exportToBytes(ExportLocalizedStrings texts, DataExportOptions options) const {
    // Kept here: the service may be gone once the first wait is over.
    const std::shared_ptr<ExpenseRepository> expenseStore = _stores.expenses;
    const std::shared_ptr<IncomeRepository> incomeStore = _stores.incomes;
    const std::shared_ptr<IncomeCategoryRepository> incomeCategoryStore = _stores.incomeCategories;
    // Held by reference only, unlike the stores above, so the category service must outlive the
    // whole export.
    CategoryService& categoryService = _categories;

    DataExportContent content;
    // The whole ledger is read away from the window, which paints on meanwhile.
    Result<QList<Expense>> readExpenses = co_await expenseStore->getAllOffTheWindow();
    if (readExpenses.isFailure()) throw Error(texts.exportErrorFetchFailed);
    content.expenses = std::move(readExpenses).value();
    // Without an income store, or when its read fails, the list stays empty and the workbook gets
    // no income sheet.
    if (incomeStore) {
        Result<QList<Income>> readIncomes = incomeStore->getAll();
        if (readIncomes.isSuccess()) content.incomes = std::move(readIncomes).value();
    }
    if (content.expenses.isEmpty() && content.incomes.isEmpty()) throw Error(texts.exportErrorNoData);

    const QList<Category> categories = co_await categoryService.getCategories();
    for (const Category& category : categories) content.categoryNames.insert(category.id, category.name);
    // Names are looked up only when there are incomes to label. If the read fails the map stays
    // empty, and those incomes get an empty category text.
    if (!content.incomes.isEmpty() && incomeCategoryStore) {
        const Result<QList<IncomeCategory>> read = co_await incomeCategoryStore->getAll();
        if (read.isSuccess())
            for (const IncomeCategory& category : read.value())
                content.incomeCategoryNames.insert(category.id, category.name);
    }

    const int total = int(content.expenses.size() + content.incomes.size());
    // This text and the progress function are copied out first, because texts and options are
    // moved into the worker call below.
    const QString fileCreationFailed = texts.exportErrorFileCreation;
    const std::function<void(int, int)> progress = options.progress;
    Result<QByteArray> bytes = co_await writeDataExportOnWorker(std::move(content), std::move(texts), std::move(options));
    if (bytes.isFailure()) throw Error(fileCreationFailed);
    // The writer reports only at full steps, so this gives the closing report: 4500 rows are told
    // as 2000, 4000 and then 4500.
    if (progress) progress(total, total);
    co_return std::move(bytes).value();
}

}  // namespace quillet
