/*
 * Connects the update check to the provider container. One provider builds the data source,
 * repository and service and runs the check; a second derives the desktop status from its result
 * and is rebuilt when the check changes. They go by different fields: the check by the minimum and
 * recommended versions, the status by the latest version.
 */
#include "features/app_update/presentation/app_update_check_provider.h"

#include "base/log.h"
#include "base/result.h"
#include "build_config.h"
#include "core/shell/shell_providers.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/data/app_update_service.h"
#include "features/app_update/data/supabase_update_data_source.h"
#include "features/app_update/domain/version_comparator.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QString currentAppVersion() { return QString::fromUtf8(build::kAppVersion); }

QString desktopLatestVersion(const std::optional<AppUpdateConfig>& config) {
    // No version is below 0.0.0, so this answer makes the status report no available update.
    if (!config) return QStringLiteral("0.0.0");
    if (config->platform == QLatin1String("macos") || config->platform == QLatin1String("windows")) return config->latestVersion;
    return QStringLiteral("0.0.0");
}

const FutureProvider<UpdateCheckResult> appUpdateCheckProvider{
    [](Ref& ref) -> QCoro::Task<UpdateCheckResult> {
        std::shared_ptr<Preferences> preferences;
        // Held by this coroutine until the check ends, because the data source keeps only a
        // reference to the client.
        std::shared_ptr<BackendClient> backend;
        try {
            preferences = ref.read(sharedPreferencesProvider);
            backend = ref.read(backendClientProvider);
        } catch (const std::exception& error) {
            // A window without the preferences or the backend (a test's)
            // checks nothing; the check never fails to its readers.
            log::warning(QStringLiteral("AppUpdate"), QStringLiteral("업데이트 체크 실패: ") + messageOf(error));
            co_return UpdateCheckResult::noneWithoutConfig;
        }
        auto remote = std::make_shared<SupabaseUpdateDataSource>(*backend);
        AppUpdateService service(std::make_shared<AppUpdateRepository>(preferences, remote));
        UpdateCheckResult result = co_await service.checkForUpdate(currentAppVersion());
        co_return result;
    },
    QStringLiteral("appUpdateCheckProvider")};

const FutureProvider<DesktopLatestUpdateStatus> desktopLatestUpdateStatusProvider{
    [](Ref& ref) -> QCoro::Task<DesktopLatestUpdateStatus> {
        // Registers the dependency, so that a new check rebuilds this status; the value itself
        // comes from the future awaited below.
        ref.watch(appUpdateCheckProvider);
        ProviderContainer& container = ref.container();
        const QString current = currentAppVersion();
        const UpdateCheckResult check = co_await container.future(appUpdateCheckProvider);
        DesktopLatestUpdateStatus status;
        status.currentVersion = current;
        status.latestVersion = desktopLatestVersion(check.config);
        status.config = check.config;
        // Independent of the check's type: version 1.4.2 with a latest version of 1.5.0 is an
        // available update even after the recommended prompt was dismissed.
        status.isUpdateAvailable = VersionComparator::isBelow(current, status.latestVersion);
        co_return status;
    },
    QStringLiteral("desktopLatestUpdateStatusProvider")};

}  // namespace quillet
