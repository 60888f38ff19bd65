#pragma once

#include <QString>

#include <optional>

namespace quillet {

class Database;

// Removes receipt and photo-memo files that nothing uses any more. Only a
// bare file name read from a row is acted on, and only inside the receipts
// folder: a row (possibly a peer's) that names any other path never makes
// this machine delete a file.
class ExpenseImageCleanup {
public:
    // The stored value when it is a plain file name ("a.jpg"), else none.
    static std::optional<QString> bareName(const std::optional<QString>& stored);

    // Deletes the receipt and its thumbnail when no live expense and no
    // batch-queue item uses the name. Never throws: an error is logged.
    static void deleteIfOrphaned(Database& database, const std::optional<QString>& storedPath);

    // Whether an item of the receipt batch queue names this file; false
    // without the queue table and on any error.
    static bool isReferencedByBatchQueue(Database& database, const QString& fullPath);

    // Deletes the file of a bare name in the receipts folder and its
    // thumbnail in "thumbs". Throws Error when a file that is there cannot go.
    static void deleteFiles(const QString& bareFileName);
};

}  // namespace quillet
