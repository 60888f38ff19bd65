#pragma once

#include "features/bulk_entry/domain/bulk_workbook_parser.h"
#include "platform/xlsx/xlsx_read_progress.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// A workbook picked on the bulk entry screen: read, decoded and parsed into
// records off the caller's thread, so the window keeps drawing. Nothing of
// the grid changes here; a cancelled read gives no records at all.
struct BulkWorkbookFile {
    enum class Outcome { read, unreadable, cancelled };
    Outcome outcome = Outcome::unreadable;
    BulkWorkbookContent content;
    QString error;  // why it is unreadable, for the log

    // `progress` is told the share read (0 to 100) on the caller's thread;
    // setting `cancelled` stops the read at its next look. Never throws.
    static QCoro::Task<BulkWorkbookFile> readOnWorker(QString path, BulkSheetNames names,
                                                      std::function<void(int percent)> progress,
                                                      std::shared_ptr<std::atomic<bool>> cancelled);
    // The same on the calling thread.
    static BulkWorkbookFile read(const QString& path, const BulkSheetNames& names, const XlsxReadProgress& progress = {});
};

}  // namespace quillet
