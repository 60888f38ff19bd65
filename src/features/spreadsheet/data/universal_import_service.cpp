#include "features/spreadsheet/data/universal_import_service.h"

#include "base/error.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_repository.h"
#include "features/spreadsheet/data/ledger_sheet_layout.h"
#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
#include "platform/xlsx/xlsx_workbook_writer.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

#include <xlsxwriter.h>

namespace quillet {

namespace {

// Every cell of the template is text, dates and amounts too, so that the
// file reads back exactly as written whatever the spreadsheet program does.
void writeTemplateRow(lxw_worksheet* sheet, int row, const QStringList& cells, lxw_format* format) {
    for (int column = 0; column < cells.size(); ++column)
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                               XlsxWorkbookWriter::cellText(cells[column]).constData(), format);
}

}  // namespace

UniversalImportService::UniversalImportService(SpreadsheetLedgerStores stores, CategoryService& categories)
    : _stores(std::move(stores)), _categories(categories) {}

UniversalImportService UniversalImportService::forPersonalLedger(ProviderContainer& container) {
    return UniversalImportService(SpreadsheetLedgerStores::personal(container), CategoryService::instance());
}

QCoro::Task<QByteArray> UniversalImportService::generateTemplateBytes(ImportLocalizedStrings strings) const {
    // Kept here: the service may be gone once the first wait is over.
    const std::shared_ptr<IncomeCategoryRepository> incomeCategoryStore = _stores.incomeCategories;
    const QList<Category> categories = co_await _categories.getCategories();
    QList<IncomeCategory> incomeCategories;
    if (incomeCategoryStore) {
        Result<QList<IncomeCategory>> read = co_await incomeCategoryStore->getAll();
        if (read.isSuccess()) incomeCategories = read.value();
    }

    XlsxWorkbookWriter writer;
    if (!writer.isOpen()) throw Error(strings.importErrorFileCreation);
    lxw_workbook* workbook = writer.workbook();
    // This libxlsxwriter cannot rename a sheet: the sheets are made under
    // their names, in their order.
    lxw_worksheet* expenses = workbook_add_worksheet(workbook, strings.importSheetExpenses.toUtf8().constData());
    lxw_worksheet* incomes = workbook_add_worksheet(workbook, strings.importSheetIncome.toUtf8().constData());
    lxw_worksheet* guide = workbook_add_worksheet(workbook, strings.importSheetGuide.toUtf8().constData());
    if (!expenses || !incomes || !guide) throw Error(strings.importErrorFileCreation);

    lxw_format* header = writer.addHeaderFormat();
    lxw_format* example = workbook_add_format(workbook);
    format_set_bg_color(example, 0xFFF2CC);
    format_set_pattern(example, LXW_PATTERN_SOLID);
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);

    writeLedgerSheetHeader(expenses, strings.importExpenseHeaders, header);
    // Date and amount of the three examples; each takes the category of its
    // place, the empty text when there are fewer categories.
    const char* const examples[][2] = {{"2025-01-15", "15000"}, {"2025-01-14", "3500"}, {"2025-01-14", "45000"}};
    for (int index = 0; index < 3; ++index) {
        const QStringList cells{QString::fromLatin1(examples[index][0]), QString::fromLatin1(examples[index][1]),
                                categories.value(index).name, QString(), QString()};
        writeTemplateRow(expenses, index + 1, cells, example);
    }
    setLedgerSheetColumnWidths(expenses);

    writeLedgerSheetHeader(incomes, strings.importIncomeHeaders, header);
    const QString incomeCategory = incomeCategories.isEmpty() ? QString() : incomeCategories.first().name;
    const QStringList incomeExample{QStringLiteral("2025-01-25"), QStringLiteral("3000000"), incomeCategory, QString(),
                                    QString()};
    writeTemplateRow(incomes, 1, incomeExample, example);
    setLedgerSheetColumnWidths(incomes);

    for (int line = 0; line < strings.importGuideLines.size(); ++line)
        writeTemplateRow(guide, line, {strings.importGuideLines[line]}, wrapped);
    worksheet_set_column(guide, 0, 0, 60, nullptr);

    Result<QByteArray> bytes = writer.finish();
    if (bytes.isFailure()) throw Error(strings.importErrorFileCreation);
    co_return std::move(bytes).value();
}

}  // namespace quillet
