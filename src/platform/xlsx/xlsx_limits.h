#pragma once

#include <QtGlobal>

namespace quillet {

// Bounds on an untrusted workbook. A zip entry's declared size is not
// trusted: inflating stops as soon as the real output passes a cap.
struct XlsxLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;
    int maxEntries = 4096;
    qint64 maxEntryBytes = 128LL * 1024 * 1024;
    qint64 maxTotalBytes = 256LL * 1024 * 1024;
    int maxRows = 1048576;
    int maxColumns = 16384;
    // Used rows read per sheet, 0 for no budget. A sheet that passes it is
    // read no further and comes back marked `overRowBudget`, so a caller
    // with a row limit refuses a huge sheet without building its cells.
    int sheetRowBudget = 0;
};

}  // namespace quillet
