#pragma once

#include "base/result.h"
#include "platform/state/provider.h"

#include <QByteArray>
#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The receipt image files in the application's receipts folder. It keeps no
// state: callers may build one or read `imageStorageServiceProvider`.
class ImageStorageService {
public:
    // Largest image file taken in, in bytes (10 MiB; exactly this much is fine).
    static constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
    // Whether the file at `path` is over that limit, by its length alone (a
    // dropped file is refused before it is read), and what the refusal says.
    static bool isTooLarge(const QString& path);
    static QString tooLargeMessage();

    // Copies an existing file into the receipts folder as
    // "receipt_<ms>_<µs part><ext>" and gives the copy's full path. The copy
    // never replaces a file: a name already taken is tried again with another.
    static QCoro::Task<Result<QString>> copyImage(QString sourcePath);
    // Writes bytes into the receipts folder under a plain file name (replacing
    // a file of that name) and gives the full path.
    static QCoro::Task<Result<QString>> saveImage(QByteArray bytes, QString fileName);
    // Deletes every file under the receipts folder (sub-folders included);
    // the number deleted, 0 when the folder does not exist or is not known.
    // Links are removed themselves, never followed out of the folder.
    static QCoro::Task<Result<int>> deleteAllImages();

    // The receipts folder (the one `ExpenseImagePathHelper` holds, else the
    // application-support folder's "receipts"), created when missing. Throws
    // Error when it cannot be made.
    static QString receiptsFolderCreated();
};

extern const Provider<ImageStorageService> imageStorageServiceProvider;

}  // namespace quillet
