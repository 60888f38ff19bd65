#pragma once

#include <QStringList>

struct lxw_format;
struct lxw_worksheet;

namespace quillet {

// The layout that the import template and the data export share, so that
// an exported file imports again: row 1 the five headers in the header
// style, columns A to E date, amount, category, store or source, memo.
void writeLedgerSheetHeader(lxw_worksheet* sheet, const QStringList& headers, lxw_format* headerFormat);

// Widths A 15, B 12, C 12, D 18, E 20 (the writer's own unit).
void setLedgerSheetColumnWidths(lxw_worksheet* sheet);

}  // namespace quillet
