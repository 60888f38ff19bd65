/*
 * Decides in two steps: a version below the minimum is forced, and any other is weighed against
 * the recommended version. A forced verdict is fetched a second time, and an enabled fresh
 * configuration then replaces the first for both steps. A standard exception on the way is logged
 * and becomes the result without a configuration, which is also what a missing or disabled
 * configuration gives.
 */
#include "features/app_update/data/app_update_service.h"

#include "base/log.h"
#include "base/result.h"
#include "core/text/optional_text.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/domain/version_comparator.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
const QString kAppUpdateTag = QStringLiteral("AppUpdate");

bool hasVisibleText(const std::optional<QString>& text) { return trimmedTextOrNone(text).has_value(); }
}  // namespace

QCoro::Task<UpdateCheckResult> AppUpdateService::checkForUpdate(QString currentVersion) {
    try {
        const std::optional<AppUpdateConfig> config = co_await _repository->fetchConfig();
        if (!config || !config->enabled) co_return UpdateCheckResult::noneWithoutConfig;
        // Being equal to the minimum is enough: with a minimum of 1.5.0, version 1.5.0 goes on to
        // the recommendation and 1.4.9 goes on to the confirmation.
        if (!VersionComparator::isBelow(currentVersion, config->minVersion)) co_return checkRecommended(currentVersion, *config);
        // Forced from what may be a six-hour-old copy: the backend confirms it.
        const std::optional<AppUpdateConfig> fresh = co_await _repository->fetchConfigFresh();
        if (fresh && fresh->enabled) {
            if (VersionComparator::isBelow(currentVersion, fresh->minVersion)) {
                log::info(kAppUpdateTag, QStringLiteral("강제 업데이트 확정: ") + currentVersion + QStringLiteral(" < ") + fresh->minVersion);
                co_return UpdateCheckResult{UpdateType::forced, fresh};
            }
            log::info(kAppUpdateTag, QStringLiteral("강제 업데이트 서버에서 해제됨"));
            co_return checkRecommended(currentVersion, *fresh);
        }
        // With no fresh answer the first verdict stands, so losing the connection does not lift a
        // forced update.
        log::info(kAppUpdateTag, QStringLiteral("강제 업데이트 필요 (서버 재확인 실패): ") + currentVersion + QStringLiteral(" < ") +
                                     config->minVersion);
        co_return UpdateCheckResult{UpdateType::forced, config};
    } catch (const std::exception& error) {
        log::warning(kAppUpdateTag, QStringLiteral("업데이트 체크 실패: ") + messageOf(error));
    }
    co_return UpdateCheckResult::noneWithoutConfig;
}

UpdateCheckResult AppUpdateService::checkRecommended(const QString& current, const AppUpdateConfig& config) const {
    const QString& recommended = config.recommendedVersion;
    // The configuration goes along even with type none, because the desktop status still reads its
    // latest version.
    if (!VersionComparator::isBelow(current, recommended)) return {UpdateType::none, config};
    // Looked up by the recommended version, not the running one, so a later recommendation asks
    // again.
    if (_repository->isRecommendedDismissed(recommended)) {
        log::info(kAppUpdateTag, QStringLiteral("권고 업데이트 이미 dismiss됨: ") + recommended);
        return {UpdateType::none, config};
    }
    // One visible title, message or image address is enough; with none of them there is nothing to
    // show in a prompt.
    if (hasVisibleText(config.recommendedTitle) || hasVisibleText(config.recommendedMessage) || hasVisibleText(config.recommendedImageUrl)) {
        log::info(kAppUpdateTag, QStringLiteral("권고 업데이트 안내: ") + current + QStringLiteral(" < ") + recommended);
        return {UpdateType::recommended, config};
    }
    return {UpdateType::none, config};
}

}  // namespace quillet
