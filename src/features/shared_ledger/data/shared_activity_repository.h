#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/shared_activity_entry.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;

// The activity log of the shared groups, kept only on the backend
// (`sync_shared_activity`): one row after each shared expense write, and the
// newest rows of a group for its activity view. Writing the log never fails
// the write it follows.
class SharedActivityRepository {
public:
    static constexpr int kFetchLimit = 100;

    explicit SharedActivityRepository(std::shared_ptr<BackendClient> client);

    // The group's newest rows, newest first; unreadable rows are skipped.
    QCoro::Task<Result<QList<SharedActivityEntry>>> fetch(QString groupId);
    // One log row for the signed-in user; nothing while signed out. Errors
    // are logged only.
    QCoro::Task<void> record(SharedActivityAction action, Instant expenseDate, QString groupId, QString store,
                             std::optional<QString> targetCloudId, double amount);

private:
    std::optional<QString> currentUserId() const;

    std::shared_ptr<BackendClient> _client;
};

}  // namespace quillet
