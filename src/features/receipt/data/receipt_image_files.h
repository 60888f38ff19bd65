#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillet {

// The files of stored image names, held to the receipts folder: what is read
// for an upload and what a restore writes never lie outside it, whatever a
// row (possibly a peer's) names.
class ReceiptImageFiles {
public:
    // The regular file a stored name stands for, when it is there and lies
    // inside the receipts folder (links out of it do not count).
    static std::optional<QString> existingFile(const QString& storedName);
    // Whether a path, links followed, names a file inside the receipts folder.
    static bool isInsideReceiptsFolder(const QString& path);
    // A path outside the receipts folder that names a file on this machine:
    // a personal photo never copied in, shown read-only and never written.
    static bool isUnmanagedLocalFile(const QString& storedValue);
    // Where a restore writes the full image / its thumbnail: the receipts
    // folder (or its "thumbs") and the bare name; none for unmanaged names.
    static std::optional<QString> restoreTarget(const QString& storedName);
    static std::optional<QString> thumbTarget(const QString& storedName);
    // Writes the bytes to a path that `restoreTarget` or `thumbTarget` gave,
    // creating only that folder. Throws Error when it cannot.
    static void write(const QString& target, const QByteArray& bytes);
};

}  // namespace quillet
