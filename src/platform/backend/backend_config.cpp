#include "platform/backend/backend_config.h"

#include "build_config.h"

namespace quillet {

BackendConfig BackendConfig::fromBuildSettings() {
    BackendConfig config;
    config.baseUrl = QUrl(QString::fromUtf8(build::kBackendUrl));
    config.publishableKey = QString::fromUtf8(build::kBackendKey);
    return config;
}

}  // namespace quillet
