/*
 * Finds a cell in a sparse row by binary search, which works only while the row's cells stay in
 * ascending column order.
 */
#include "platform/xlsx/xlsx_workbook.h"

#include <algorithm>

namespace quillet {

const XlsxCell& XlsxRow::cell(int column) const {
    // Shared by every miss, so the returned reference outlives the call.
    static const XlsxCell empty;
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const std::pair<int, XlsxCell>& entry, int wanted) { return entry.first < wanted; });
    return it != cells.end() && it->first == column ? it->second : empty;
}

bool XlsxRow::hasValues() const {
    return std::any_of(cells.begin(), cells.end(), [](const auto& entry) { return !entry.second.isEmpty(); });
}

}  // namespace quillet
