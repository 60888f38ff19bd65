#pragma once

#include "features/app_update/domain/update_check_result.h"

#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AppUpdateRepository;

// Decides whether this version must be replaced (forced), should be
// (recommended) or is fine. A forced decision from the cache is confirmed
// against the backend before it is taken. Never fails to its caller.
class AppUpdateService {
public:
    explicit AppUpdateService(std::shared_ptr<AppUpdateRepository> repository) : _repository(std::move(repository)) {}

    QCoro::Task<UpdateCheckResult> checkForUpdate(QString currentVersion);

private:
    UpdateCheckResult checkRecommended(const QString& current, const AppUpdateConfig& config) const;

    std::shared_ptr<AppUpdateRepository> _repository;
};

}  // namespace quillet
