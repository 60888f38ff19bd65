#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Receipt images live in the "receipts" folder of the application-support
// folder; rows keep only the file name, so that a moved profile or another
// machine still finds them.
class ExpenseImagePathHelper {
public:
    // Resolves and keeps the receipts folder; the application-support folder is
    // created when missing.
    static void init();
    static std::optional<QString> receiptsFolder();
    static void setReceiptsFolder(std::optional<QString> folder);

    // The file name of an absolute path with a "receipts" folder segment;
    // anything else unchanged.
    static std::optional<QString> toRelative(const std::optional<QString>& path);
    // The full path of a stored name: the receipts folder + "/" + the file name.
    // Unchanged when empty or when the folder is not known yet; none ("not on
    // this device") for an unmanaged path and for a name that is "." or "..".
    static std::optional<QString> resolve(const std::optional<QString>& path);
    // A managed image lives in the receipts folder under its file name: any
    // relative text, or an absolute path with a "receipts" segment.
    static bool isManaged(const QString& path);

    // "/..." or a drive letter, a colon and a slash or backslash.
    static bool isAbsolute(const QString& path);
    // A "receipts" segment between two separators (slash or backslash).
    static bool hasReceiptsSegment(const QString& path);
    // The text after the last slash or backslash.
    static QString fileName(const QString& path);
};

}  // namespace quillet
