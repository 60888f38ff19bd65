/*
 * Writes the header row and sets the five column widths of a ledger sheet through libxlsxwriter;
 * both functions work on a worksheet that the caller has already added to an open workbook.
 */
#include "features/spreadsheet/data/ledger_sheet_layout.h"

#include "platform/xlsx/xlsx_workbook_writer.h"

#include <xlsxwriter.h>

namespace quillet {

void writeLedgerSheetHeader(lxw_worksheet* sheet, const QStringList& headers, lxw_format* headerFormat) {
    for (int column = 0; column < headers.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), XlsxWorkbookWriter::cellText(headers[column]).constData(),
                               headerFormat);
}

void setLedgerSheetColumnWidths(lxw_worksheet* sheet) {
    const double widths[] = {15, 12, 12, 18, 20};
    // First and last column are the same, so each call sets one width.
    for (int column = 0; column < 5; ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column], nullptr);
}

}  // namespace quillet
