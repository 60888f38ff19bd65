#pragma once

#include "base/result.h"
#include "platform/xlsx/xlsx_limits.h"
#include "platform/xlsx/xlsx_read_progress.h"
#include "platform/xlsx/xlsx_workbook.h"

#include <QByteArray>

namespace quillet {

// Decodes an XLSX workbook from its bytes: the sheets in the workbook's
// order with their names, every cell typed (shared and inline strings, rich
// text runs joined, numbers, truth values, and dates, date-times and times
// told apart by their cell format, in the 1900 or 1904 date system).
// Anything that is not a readable workbook within the limits is a Failure,
// never an exception. With a progress, the read tells how far it has got and
// stops, failing, once it is cancelled.
class XlsxReader {
public:
    static Result<XlsxWorkbook> read(const QByteArray& bytes, const XlsxLimits& limits = {},
                                     const XlsxReadProgress& progress = {});
};

}  // namespace quillet
