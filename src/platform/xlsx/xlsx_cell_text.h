#pragma once

#include "platform/xlsx/xlsx_cell.h"

#include <QString>

namespace quillet {

// The one text form of a cell that every spreadsheet import reads, so that
// the same file gives the same texts whichever road imports it: texts as
// stored, whole numbers without a fraction ("15000", not "15000.0"), other
// numbers in their shortest form ("12.5", "1e+20"), "true" / "false",
// dates as "yyyy-MM-dd", date-times as "yyyy-MM-ddTHH:mm:ss", times as
// "HH:mm:ss" (the wall-clock values the file holds), error cells by their
// code ("#DIV/0!"), and the empty text for an empty cell. Not trimmed.
QString xlsxCellText(const XlsxCell& cell);

}  // namespace quillet
