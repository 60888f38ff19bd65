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
};

}  // namespace quillet
