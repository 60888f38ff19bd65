/*
 * Turns a workbook path into parsed records or a reason for having none. The size check, open,
 * decoding and parsing run in that order, and a step that fails returns early with the outcome
 * still at its default, unreadable. The worker variant runs the same read on the global thread
 * pool and passes the result through a promise whose future the coroutine awaits.
 */
#include "features/bulk_entry/domain/bulk_workbook_file.h"

#include "core/utils/application_thread_progress.h"
#include "platform/xlsx/xlsx_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quillet {

BulkWorkbookFile BulkWorkbookFile::read(const QString& path, const BulkSheetNames& names, const XlsxReadProgress& progress) {
    BulkWorkbookFile file;
    const XlsxLimits limits;
    QFile input(path);
    // Comes before readAll, so an oversized file is not loaded into memory. A missing file has
    // size 0 and goes on to the open error.
    if (QFileInfo(path).size() > limits.maxFileBytes) {
        file.error = QStringLiteral("The file is too large");
        return file;
    }
    if (!input.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("The file cannot be opened");
        return file;
    }
    const Result<XlsxWorkbook> workbook = XlsxReader::read(input.readAll(), limits, progress);
    // Looked at before the failure check, so a cancelled read is not reported as unreadable.
    if (progress.isCancelled()) {
        file.outcome = Outcome::cancelled;
        return file;
    }
    if (workbook.isFailure()) {
        file.error = workbook.message();
        return file;
    }
    file.content = parseBulkWorkbook(workbook.value(), names);
    file.outcome = progress.isCancelled() ? Outcome::cancelled : Outcome::read;
    if (file.outcome == Outcome::cancelled) file.content = {};
    return file;
}

QCoro::Task<BulkWorkbookFile> BulkWorkbookFile::readOnWorker(QString path, BulkSheetNames names,
                                                             std::function<void(int)> progress,
                                                             std::shared_ptr<std::atomic<bool>> cancelled) {
    auto promise = std::make_shared<QPromise<BulkWorkbookFile>>();
    QFuture<BulkWorkbookFile> future = promise->future();
    promise->start();
    // The share comes back to the caller's thread, once per percent.
    XlsxReadProgress watch;
    // A raw pointer: the lambda below also captures the shared `cancelled`, which keeps the flag
    // alive until the read ends.
    watch.cancelled = cancelled.get();
    if (std::function<void(int)> percent = progressOnApplicationThread(std::move(progress)))
        watch.report = [percent](int permille) { percent(permille / 10); };
    QThreadPool::globalInstance()->start([promise, path = std::move(path), names = std::move(names), watch, cancelled] {
        promise->addResult(read(path, names, watch));
        promise->finish();
    });
    co_return co_await future;
}

}  // namespace quillet
