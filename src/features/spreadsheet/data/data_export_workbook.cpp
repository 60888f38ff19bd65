/*
 * Sorts the entries and writes them as rows of five columns, one sheet for expenses and one for
 * incomes. Both sheets go through the same two helpers, one adding a sheet with its header and the
 * other writing a data row. Rows are written strictly from top to bottom, as the library's
 * constant-memory mode requires. A single count of written rows runs across both sheets and drives
 * the progress reports.
 */
#include "features/spreadsheet/data/data_export_workbook.h"

#include "features/spreadsheet/data/ledger_sheet_layout.h"
#include "models/ledger_sort.h"
#include "platform/xlsx/xlsx_workbook_writer.h"

#include <QDateTime>

#include <xlsxwriter.h>

#include <algorithm>

namespace quillet {

namespace {

// Rows between two progress reports.
constexpr int kExportRowsPerReport = 2000;
// From this size on the writer flushes row by row instead of holding the sheet.
constexpr int kExportConstantMemoryRows = 10000;

// One data row: a text date, the amount as stored, three texts.
void writeExportRow(lxw_worksheet* sheet, lxw_row_t row, qint64 date, double amount, const QString& category,
                    const QString& party, const QString& memo, lxw_format* amountFormat) {
    // The day is taken in the local time zone, so the same moment near midnight can give different
    // dates on machines in different zones.
    const QByteArray day = QDateTime::fromMSecsSinceEpoch(date).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    worksheet_write_string(sheet, row, 0, day.constData(), nullptr);
    worksheet_write_number(sheet, row, 1, amount, amountFormat);
    worksheet_write_string(sheet, row, 2, XlsxWorkbookWriter::cellText(category).constData(), nullptr);
    worksheet_write_string(sheet, row, 3, XlsxWorkbookWriter::cellText(party).constData(), nullptr);
    worksheet_write_string(sheet, row, 4, XlsxWorkbookWriter::cellText(memo).constData(), nullptr);
}

// Returns null when the library refuses the sheet, for example for a name that is too long or
// already used in the workbook.
lxw_worksheet* addExportSheet(XlsxWorkbookWriter& writer, const QString& name, const QStringList& headers,
                              lxw_format* header) {
    lxw_worksheet* sheet = workbook_add_worksheet(writer.workbook(), XlsxWorkbookWriter::cellText(name).constData());
    if (!sheet) return nullptr;
    setLedgerSheetColumnWidths(sheet);
    writeLedgerSheetHeader(sheet, headers, header);
    return sheet;
}

}  // namespace

Result<QByteArray> writeDataExportWorkbook(DataExportContent content, const ExportLocalizedStrings& texts, bool withCents,
                                           const std::function<void(int written, int total)>& progress) {
    // The comparison gives a signed number, and testing it for below zero makes the strict order
    // std::sort needs. The content came by value, so the caller's lists keep their order.
    std::sort(content.expenses.begin(), content.expenses.end(),
              [](const Expense& a, const Expense& b) { return compareExpenseByDateDesc(a, b) < 0; });
    std::sort(content.incomes.begin(), content.incomes.end(),
              [](const Income& a, const Income& b) { return compareIncomeByDateDesc(a, b) < 0; });

    const int total = int(content.expenses.size() + content.incomes.size());
    // Both lists count together: 6000 expenses and 4000 incomes reach the limit, though neither
    // does alone.
    XlsxWorkbookWriter writer(total >= kExportConstantMemoryRows);
    if (!writer.isOpen()) return Failure(QStringLiteral("No workbook could be created"));
    lxw_format* header = writer.addHeaderFormat();
    // A null format means the default cell format. The one made below changes only the display, so
    // 12.5 shows as 12.50 and stays 12.5 in the cell.
    lxw_format* amountFormat = nullptr;
    if (withCents) {
        amountFormat = workbook_add_format(writer.workbook());
        format_set_num_format(amountFormat, "0.00");
    }
    int written = 0;
    // With 1500 expenses and 1000 incomes the one report comes at the 500th income, as 2000 of
    // 2500. A last partial step is not reported here.
    const auto rowWritten = [&] {
        if (++written % kExportRowsPerReport == 0 && progress) progress(written, total);
    };

    lxw_worksheet* expenseSheet = addExportSheet(writer, texts.exportSheetExpenses, texts.exportExpenseHeaders, header);
    if (!expenseSheet) return Failure(QStringLiteral("The expense sheet could not be added"));
    // Row 0 holds the header, so data starts at 1, and again at 1 on the income sheet.
    lxw_row_t row = 1;
    for (const Expense& expense : content.expenses) {
        writeExportRow(expenseSheet, row++, expense.date, expense.amount,
                       content.categoryNames.value(expense.categoryId, texts.exportDefaultCategory), expense.store,
                       expense.memo.value_or(QString()), amountFormat);
        rowWritten();
    }
    if (!content.incomes.isEmpty()) {
        lxw_worksheet* incomeSheet = addExportSheet(writer, texts.exportSheetIncome, texts.exportIncomeHeaders, header);
        if (!incomeSheet) return Failure(QStringLiteral("The income sheet could not be added"));
        row = 1;
        for (const Income& income : content.incomes) {
            // An income with no category id, or with an id missing from the map, gets an empty
            // text; expenses fall back to the default category's name instead.
            const QString category = income.categoryId ? content.incomeCategoryNames.value(*income.categoryId) : QString();
            writeExportRow(incomeSheet, row++, income.date, income.amount, category, income.source.value_or(QString()),
                           income.memo.value_or(QString()), amountFormat);
            rowWritten();
        }
    }
    return writer.finish();
}

}  // namespace quillet
