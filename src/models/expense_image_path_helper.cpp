#include "models/expense_image_path_helper.h"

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
    const auto separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

std::optional<QString> ExpenseImagePathHelper::toRelative(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return path;
    if (isAbsolute(*path) && hasReceiptsSegment(*path)) return fileName(*path);
    return path;
}

bool ExpenseImagePathHelper::isManaged(const QString& path) {
    if (path.isEmpty()) return false;
    return !isAbsolute(path) || hasReceiptsSegment(path);
}

std::optional<QString> ExpenseImagePathHelper::resolve(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return path;
    const auto folder = folderSlot();
    if (!folder) return path;
    // A file outside the receipts folder (a peer's path, a photo never copied
    // in) is not this device's to read, write or delete.
    if (!isManaged(*path)) return std::nullopt;
    // Only the base name is joined, so a stored "../x" cannot leave the folder;
    // a name that is itself a dot folder names no file.
    const QString name = fileName(*path);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))) return std::nullopt;
    return *folder + QLatin1Char('/') + name;
}

}  // namespace quillet
