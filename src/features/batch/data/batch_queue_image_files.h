#pragma once

#include "features/batch/domain/batch_image_item.h"

#include <QList>
#include <QString>

namespace quillet {

class Database;

// Removes the image of a queue item that leaves the queue, when nothing else
// needs it. Items made from one image share it, a merged capture may name it,
// and a shared-ledger expense keeps it until its upload has run in the
// background; such a file stays for the sign-out purge.
class BatchQueueImageFiles {
public:
    // Deletes the item's image only when its resolved path (links followed)
    // lies inside the receipts folder and no item of `remaining` (nor one of
    // their linked sources), no personal expense or photo memo and no
    // shared-ledger expense of `database` names the file. Never throws.
    static void removeUnlessNamed(const BatchImageItem& item, const QList<BatchImageItem>& remaining, Database* database);

    // Whether a row of the local database names the file: an expense's
    // receipt, a photo memo or a shared-ledger expense (when their tables
    // exist). True on any error, so that doubt keeps the file.
    static bool isNamedByStoredRows(Database& database, const QString& canonicalPath);
};

}  // namespace quillet
