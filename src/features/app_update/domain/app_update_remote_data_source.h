#pragma once

#include "features/app_update/domain/app_update_config.h"

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Where the update configuration comes from: the enabled row for this
// platform, or none. Backend errors pass to the caller.
class AppUpdateRemoteDataSource {
public:
    virtual ~AppUpdateRemoteDataSource() = default;
    virtual QCoro::Task<std::optional<Json>> fetchUpdateConfig() = 0;
};

}  // namespace quillet
