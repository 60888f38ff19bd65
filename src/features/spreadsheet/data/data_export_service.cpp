#include "features/spreadsheet/data/data_export_service.h"

#include "base/error.h"
#include "core/utils/event_loop_turn.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_repository.h"
#include "features/spreadsheet/data/ledger_sheet_layout.h"
#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
#include "models/ledger_sort.h"
#include "platform/xlsx/xlsx_workbook_writer.h"
#include "services/category_service.h"

#include <QDateTime>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <xlsxwriter.h>

#include <algorithm>

namespace quillet {

namespace {

// Rows written between two turns of the event loop: a few milliseconds of work.
constexpr int kExportRowsPerStep = 2000;
// From this size on the writer flushes row by row instead of holding the sheet.
constexpr int kExportConstantMemoryRows = 10000;

QByteArray exportDateText(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}

// One data row: a text date, the amount as stored, three texts.
void writeExportRow(lxw_worksheet* sheet, lxw_row_t row, qint64 date, double amount, const QString& category,
                    const QString& party, const QString& memo, lxw_format* amountFormat) {
    worksheet_write_string(sheet, row, 0, exportDateText(date).constData(), nullptr);
    worksheet_write_number(sheet, row, 1, amount, amountFormat);
    worksheet_write_string(sheet, row, 2, XlsxWorkbookWriter::cellText(category).constData(), nullptr);
    worksheet_write_string(sheet, row, 3, XlsxWorkbookWriter::cellText(party).constData(), nullptr);
    worksheet_write_string(sheet, row, 4, XlsxWorkbookWriter::cellText(memo).constData(), nullptr);
}

// Between two steps: the progress, then one turn of the event loop.
QCoro::Task<void> nextExportStep(const DataExportOptions& options, int written, int total) {
    if (options.progress) options.progress(written, total);
    co_await nextEventLoopTurn();
}

}  // namespace

DataExportService::DataExportService(std::shared_ptr<ExpenseRepository> expenses, CategoryService& categories,
                                     std::shared_ptr<IncomeRepository> incomes,
                                     std::shared_ptr<IncomeCategoryRepository> incomeCategories)
    : _expenses(std::move(expenses)),
      _categories(categories),
      _incomes(std::move(incomes)),
      _incomeCategories(std::move(incomeCategories)) {}

DataExportService DataExportService::forPersonalLedger(ProviderContainer& container) {
    SpreadsheetLedgerStores stores = SpreadsheetLedgerStores::personal(container);
    return DataExportService(std::move(stores.expenses), CategoryService::instance(), std::move(stores.incomes),
                             std::move(stores.incomeCategories));
}

QCoro::Task<QByteArray> DataExportService::exportToBytes(ExportLocalizedStrings texts, DataExportOptions options) const {
    // The steps below yield to the event loop: keep what they need here.
    const std::shared_ptr<IncomeCategoryRepository> incomeCategoryStore = _incomeCategories;
    CategoryService& categoryService = _categories;

    Result<QList<Expense>> readExpenses = _expenses->getAll();
    if (readExpenses.isFailure()) throw Error(texts.exportErrorFetchFailed);
    QList<Expense> expenses = std::move(readExpenses).value();
    QList<Income> incomes;
    if (_incomes) {
        Result<QList<Income>> readIncomes = _incomes->getAll();
        if (readIncomes.isSuccess()) incomes = std::move(readIncomes).value();
    }
    if (expenses.isEmpty() && incomes.isEmpty()) throw Error(texts.exportErrorNoData);

    const QList<Category> categories = co_await categoryService.getCategories();
    QHash<QString, QString> categoryNames;
    for (const Category& category : categories) categoryNames.insert(category.id, category.name);
    QHash<QString, QString> incomeCategoryNames;
    if (!incomes.isEmpty() && incomeCategoryStore) {
        const Result<QList<IncomeCategory>> read = co_await incomeCategoryStore->getAll();
        if (read.isSuccess())
            for (const IncomeCategory& category : read.value()) incomeCategoryNames.insert(category.id, category.name);
    }
    std::sort(expenses.begin(), expenses.end(),
              [](const Expense& a, const Expense& b) { return compareExpenseByDateDesc(a, b) < 0; });
    std::sort(incomes.begin(), incomes.end(),
              [](const Income& a, const Income& b) { return compareIncomeByDateDesc(a, b) < 0; });

    const int total = int(expenses.size() + incomes.size());
    XlsxWorkbookWriter writer(total >= kExportConstantMemoryRows);
    if (!writer.isOpen()) throw Error(texts.exportErrorFileCreation);
    lxw_workbook* workbook = writer.workbook();
    lxw_format* header = writer.addHeaderFormat();
    lxw_format* amountFormat = nullptr;
    if (options.withCents) {
        amountFormat = workbook_add_format(workbook);
        format_set_num_format(amountFormat, "0.00");
    }
    int written = 0;

    lxw_worksheet* expenseSheet = workbook_add_worksheet(workbook, texts.exportSheetExpenses.toUtf8().constData());
    if (!expenseSheet) throw Error(texts.exportErrorFileCreation);
    setLedgerSheetColumnWidths(expenseSheet);
    writeLedgerSheetHeader(expenseSheet, texts.exportExpenseHeaders, header);
    lxw_row_t row = 1;
    for (const Expense& expense : expenses) {
        writeExportRow(expenseSheet, row++, expense.date, expense.amount,
                       categoryNames.value(expense.categoryId, texts.exportDefaultCategory), expense.store,
                       expense.memo.value_or(QString()), amountFormat);
        if (++written % kExportRowsPerStep == 0) co_await nextExportStep(options, written, total);
    }

    if (!incomes.isEmpty()) {
        lxw_worksheet* incomeSheet = workbook_add_worksheet(workbook, texts.exportSheetIncome.toUtf8().constData());
        if (!incomeSheet) throw Error(texts.exportErrorFileCreation);
        setLedgerSheetColumnWidths(incomeSheet);
        writeLedgerSheetHeader(incomeSheet, texts.exportIncomeHeaders, header);
        row = 1;
        for (const Income& income : incomes) {
            const QString category = income.categoryId ? incomeCategoryNames.value(*income.categoryId) : QString();
            writeExportRow(incomeSheet, row++, income.date, income.amount, category, income.source.value_or(QString()),
                           income.memo.value_or(QString()), amountFormat);
            if (++written % kExportRowsPerStep == 0) co_await nextExportStep(options, written, total);
        }
    }

    Result<QByteArray> bytes = writer.finish();
    if (bytes.isFailure()) throw Error(texts.exportErrorFileCreation);
    if (options.progress) options.progress(total, total);
    co_return std::move(bytes).value();
}

}  // namespace quillet
