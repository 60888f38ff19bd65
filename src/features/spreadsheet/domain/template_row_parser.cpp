/*
 * Turns one template row into a parsed, invalid or silently skipped outcome. The date is settled
 * completely before the amount is looked at, so a row with an unreadable date and no amount is
 * reported for its date. The three texts are read last and cannot make a row fail.
 */
#include "features/spreadsheet/domain/template_row_parser.h"

#include "features/spreadsheet/domain/import_cell_parsers.h"
#include "platform/xlsx/xlsx_cell_text.h"

#include <cmath>

namespace quillet {

namespace {

// The values count up from 0 and serve as column indexes, so their order must match the template's
// columns.
enum TemplateRowColumn { kTemplateDateColumn, kTemplateAmountColumn, kTemplateCategoryColumn, kTemplateStoreColumn,
                         kTemplateMemoColumn };

// Text made only of spaces counts as blank, which keeps such a row silent instead of invalid.
bool templateCellIsBlank(const XlsxCell& cell) {
    return cell.isEmpty() || (cell.kind == XlsxCell::Kind::text && cell.text.trimmed().isEmpty());
}

TemplateRowOutcome templateRowInvalid(TemplateRowSkipReason reason) {
    TemplateRowOutcome outcome;
    outcome.kind = TemplateRowOutcome::Kind::invalid;
    outcome.reason = reason;
    return outcome;
}

}  // namespace

TemplateRowOutcome TemplateRowParser::parse(const XlsxRow& row) {
    // The reader keeps only the cells that hold a value; the row's width is
    // up to its last one.
    const int width = row.cells.isEmpty() ? 0 : row.cells.last().first + 1;
    // A default outcome is a silent skip. A lone cell in column 0 gives width 1 and stops here.
    if (width < 2) return {};

    const XlsxCell& dateCell = row.cell(kTemplateDateColumn);
    if (templateCellIsBlank(dateCell)) return {};
    const std::optional<QDate> date = ImportCellParsers::parseDate(dateCell);
    if (!date) return templateRowInvalid(TemplateRowSkipReason::invalidDateFormat);

    const XlsxCell& amountCell = row.cell(kTemplateAmountColumn);
    if (templateCellIsBlank(amountCell)) return {};
    const double amount = ImportCellParsers::parseAmount(amountCell);
    // Infinity and NaN are refused along with zero and negative amounts.
    if (!std::isfinite(amount) || !(amount > 0)) return templateRowInvalid(TemplateRowSkipReason::invalidAmount);

    TemplateRowOutcome outcome;
    outcome.kind = TemplateRowOutcome::Kind::parsed;
    outcome.row.date = *date;
    outcome.row.amount = amount;
    outcome.row.category = xlsxCellText(row.cell(kTemplateCategoryColumn)).trimmed();
    outcome.row.store = xlsxCellText(row.cell(kTemplateStoreColumn)).trimmed();
    outcome.row.memo = xlsxCellText(row.cell(kTemplateMemoColumn)).trimmed();
    return outcome;
}

}  // namespace quillet
