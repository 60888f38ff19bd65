#pragma once

#include "base/result.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The receipt image files in the application's receipts folder.
class ImageStorageService {
public:
    // Deletes every file under the receipts folder (sub-folders included);
    // the number deleted, 0 when the folder does not exist or is not known.
    // Links are removed themselves, never followed out of the folder.
    static QCoro::Task<Result<int>> deleteAllImages();
};

}  // namespace quillet
