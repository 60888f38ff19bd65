#include "features/spreadsheet/data/import_workbook_file.h"

#include "features/spreadsheet/data/universal_import_service.h"
#include "platform/xlsx/xlsx_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quillet {

ImportWorkbookFile ImportWorkbookFile::read(const QString& path) {
    ImportWorkbookFile decoded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        decoded.outcome = QFileInfo(path).isFile() ? Outcome::failed : Outcome::notFound;
        decoded.error = file.errorString();
        return decoded;
    }
    // One byte past the limit is enough to refuse, without reading the rest.
    const QByteArray bytes = file.read(UniversalImportService::kMaxImportFileBytes + 1);
    if (bytes.size() > UniversalImportService::kMaxImportFileBytes) {
        decoded.outcome = Outcome::tooLarge;
        return decoded;
    }
    XlsxLimits limits;
    limits.maxFileBytes = UniversalImportService::kMaxImportFileBytes;
    // A sheet with more rows than the limit and its header is refused anyway.
    limits.sheetRowBudget = UniversalImportService::kMaxImportRows + 1;
    Result<XlsxWorkbook> workbook = XlsxReader::read(bytes, limits);
    if (workbook.isFailure()) {
        decoded.error = workbook.message();
        return decoded;
    }
    decoded.outcome = Outcome::decoded;
    decoded.workbook = std::move(workbook).value();
    return decoded;
}

// Reading and decoding are pure, so they may leave the caller's thread.
QCoro::Task<ImportWorkbookFile> ImportWorkbookFile::readOnWorker(QString path) {
    auto promise = std::make_shared<QPromise<ImportWorkbookFile>>();
    QFuture<ImportWorkbookFile> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = std::move(path)] {
        promise->addResult(read(path));
        promise->finish();
    });
    co_return co_await future;
}

}  // namespace quillet
