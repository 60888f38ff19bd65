#pragma once

#include "platform/xlsx/xlsx_cell.h"

#include <QList>
#include <QString>

#include <utility>

namespace quillet {

// One row of a worksheet: only the cells the file holds, by column.
struct XlsxRow {
    int index = 0;                            // 0 for the first row
    QList<std::pair<int, XlsxCell>> cells;   // (column from 0, cell), columns ascending

    // The cell at a column, an empty cell where the row has none.
    const XlsxCell& cell(int column) const;
    bool hasValues() const;
};

struct XlsxSheet {
    QString name;
    QList<XlsxRow> rows;  // rows that hold at least one value, ascending
    // The number of columns up to the last one holding a value in any row (0
    // for an empty sheet); the reader sets it, so nobody walks every row for it.
    int columnCount = 0;
    // Reading stopped at the limits' sheet row budget: a row holding a value
    // lies beyond it, and `rows` holds only those within it.
    bool overRowBudget = false;

    // The number of rows up to the last one holding a value (0 for an empty sheet).
    int usedRowCount() const { return rows.isEmpty() ? 0 : rows.last().index + 1; }
};

// A decoded workbook: its sheets in the workbook's order.
struct XlsxWorkbook {
    QList<XlsxSheet> sheets;
    bool date1904 = false;
};

}  // namespace quillet
