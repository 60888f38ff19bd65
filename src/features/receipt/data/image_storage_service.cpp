#include "features/receipt/data/image_storage_service.h"

#include "base/error.h"
#include "base/log.h"
#include "features/receipt/data/expense_image_path_helper.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<int>> ImageStorageService::deleteAllImages() {
    const std::optional<QString> folder = ExpenseImagePathHelper::receiptsFolder();
    if (!folder || !QFileInfo(*folder).isDir()) co_return Success<int>{0};
    try {
        int deleted = 0;
        // Without FollowSymlinks a linked folder is not entered, so nothing
        // outside the receipts folder is touched.
        QDirIterator files(*folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.remove()) throw Error(QStringLiteral("could not delete %1: %2").arg(files.fileName(), file.errorString()));
            ++deleted;
        }
        log::info(u"ImageStorage", QStringLiteral("Deleted %1 receipt image(s)").arg(deleted));
        co_return Success<int>{deleted};
    } catch (const std::exception&) {
        co_return Failure(QStringLiteral("이미지 전체 삭제에 실패했습니다"), std::current_exception());
    }
}

}  // namespace quillet
