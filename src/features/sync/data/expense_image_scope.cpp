/*
 * Builds object paths and names the backend tables and owner filter of one ledger, a user's own or
 * a shared group's. The factories and path builders join text unchecked, so callers test it with
 * isPlainSegment() first.
 */
#include "features/sync/data/expense_image_scope.h"

#include "features/sync/domain/sync_row_format.h"

namespace quillet {

bool ExpenseImageScope::isPlainSegment(const QString& text) {
    // Text passes only when cutting it to a bare file name leaves it unchanged.
    const std::optional<QString> bare = SyncRowFormat::bareFileName(text);
    return bare && *bare == text;
}

ExpenseImageScope ExpenseImageScope::personal(const QString& userId) {
    return {userId, QStringLiteral("sync_expenses"), QStringLiteral("sync_expense_attachments"), QStringLiteral("user_id"), userId};
}

ExpenseImageScope ExpenseImageScope::shared(const QString& groupId) {
    // Group "42" and cloud id "c1" give "g/42/c1/original.jpg"; a personal path starts with the
    // user id instead.
    return {QStringLiteral("g/") + groupId, QStringLiteral("sync_shared_expenses"), QStringLiteral("sync_shared_expense_attachments"),
            QStringLiteral("group_id"), groupId};
}

QString ExpenseImageScope::objectPath(const QString& cloudId, const QString& fileName) const {
    return prefix + QLatin1Char('/') + cloudId + QLatin1Char('/') + fileName;
}

QString ExpenseImageScope::originalPath(const QString& cloudId) const { return objectPath(cloudId, QStringLiteral("original.jpg")); }
QString ExpenseImageScope::thumbPath(const QString& cloudId) const { return objectPath(cloudId, QStringLiteral("thumb.jpg")); }
QStringList ExpenseImageScope::allPaths(const QString& cloudId) const { return {originalPath(cloudId), thumbPath(cloudId)}; }

}  // namespace quillet
