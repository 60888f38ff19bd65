#pragma once

#include "features/sync/data/expense_image_scope.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;

// The receipt photos in the backend's "expense-images" bucket and the upload
// markers on the backend rows of expenses and attachments. It decides
// nothing: the upload service says what to store, restore or remove. No
// operation raises; without a signed-in user none sends a request.
class ExpenseImageCloudStorage {
public:
    static inline const QString bucket = QStringLiteral("expense-images");

    explicit ExpenseImageCloudStorage(BackendClient& client);

    bool isAuthenticated() const;
    // A non-empty group id: that shared ledger (none when it is not a plain
    // name); otherwise the user's own space.
    std::optional<ExpenseImageScope> scope(const std::optional<QString>& groupId = std::nullopt) const;

    QCoro::Task<bool> uploadExpenseImage(QString cloudId, QString fileName, QByteArray bytes, std::optional<QString> groupId = std::nullopt);
    QCoro::Task<std::optional<QByteArray>> downloadExpenseImage(QString cloudId, QString fileName, std::optional<QString> groupId = std::nullopt);
    QCoro::Task<void> deleteExpenseImage(QString cloudId, std::optional<QString> groupId = std::nullopt);
    QCoro::Task<bool> markExpenseImageUploaded(QString cloudId, QDateTime uploadedAt, std::optional<QString> groupId = std::nullopt);
    QCoro::Task<bool> markAttachmentUploaded(QString cloudId, QDateTime uploadedAt, std::optional<QString> groupId = std::nullopt);
    QCoro::Task<bool> clearExpenseImageMarker(QString cloudId, std::optional<QString> groupId = std::nullopt);

private:
    QCoro::Task<bool> markUploaded(QString table, ExpenseImageScope scope, QString cloudId, QDateTime uploadedAt, QString failureLog);

    BackendClient& _client;
};

}  // namespace quillet
