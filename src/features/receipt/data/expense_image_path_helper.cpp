/*
 * Converts receipt image paths between the short form, a bare file name, and the full path under
 * the receipts folder. The folder is one value for the whole process, set by init() or
 * setReceiptsFolder(); until then resolve() hands paths back unchanged. Absolute paths without a
 * receipts segment pass through both directions untouched.
 */
#include "features/receipt/data/expense_image_path_helper.h"

#include "platform/paths/app_paths.h"

#include <QRegularExpression>

namespace quillet {

namespace {
std::optional<QString>& folderSlot() {
    static std::optional<QString> folder;
    return folder;
}
}  // namespace

void ExpenseImagePathHelper::init() {
    folderSlot() = AppPaths::applicationSupportFolder() + QStringLiteral("/receipts");
}

std::optional<QString> ExpenseImagePathHelper::receiptsFolder() { return folderSlot(); }

void ExpenseImagePathHelper::setReceiptsFolder(std::optional<QString> folder) { folderSlot() = std::move(folder); }

bool ExpenseImagePathHelper::isAbsolute(const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch();
}

bool ExpenseImagePathHelper::hasReceiptsSegment(const QString& path) {
    static const QRegularExpression segment(QStringLiteral("[\\\\/]receipts[\\\\/]"));
    return segment.match(path).hasMatch();
}

QString ExpenseImagePathHelper::fileName(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent, so a bare name starts at 0 and comes back
    // whole. "a/b\c.jpg" gives "c.jpg".
    const auto separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

std::optional<QString> ExpenseImagePathHelper::toRelative(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return path;
    if (isAbsolute(*path) && hasReceiptsSegment(*path)) return fileName(*path);
    return path;
}

std::optional<QString> ExpenseImagePathHelper::resolve(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return path;
    const auto folder = folderSlot();
    if (!folder) return path;
    // An absolute path with a receipts segment is moved to the current folder: with
    // "/new/receipts" set, "/old/receipts/a.jpg" becomes "/new/receipts/a.jpg".
    if (isAbsolute(*path) && !hasReceiptsSegment(*path)) return path;
    // Only the base name is joined, so a stored "../x" cannot leave the folder.
    return *folder + QLatin1Char('/') + fileName(*path);
}

}  // namespace quillet
