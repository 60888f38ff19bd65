#pragma once

#include "features/app_update/domain/app_update_remote_data_source.h"

#include <QString>

namespace quillet {

class BackendClient;

// The update configuration in the backend table `app_update_config`: the
// newest row for "windows" (this build's platform name on every system it
// runs on), else the newest for "all"; kept only when enabled.
class SupabaseUpdateDataSource : public AppUpdateRemoteDataSource {
public:
    static inline const QString kPlatform = QStringLiteral("windows");

    explicit SupabaseUpdateDataSource(BackendClient& client) : _client(client) {}

    QCoro::Task<std::optional<Json>> fetchUpdateConfig() override;

private:
    QCoro::Task<std::optional<Json>> fetchByPlatform(QString platform);
    static std::optional<Json> enabledConfigOrNull(std::optional<Json> row);

    BackendClient& _client;
};

}  // namespace quillet
