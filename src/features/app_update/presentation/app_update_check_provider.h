#pragma once

#include "features/app_update/domain/update_check_result.h"
#include "platform/state/provider.h"

namespace quillet {

// The update check of this window: once when first read, again whenever it
// is invalidated (after a recommended prompt closes). Not released when
// nobody watches it.
extern const FutureProvider<UpdateCheckResult> appUpdateCheckProvider;

// This version against the latest desktop version of the check's
// configuration; follows the check.
extern const FutureProvider<DesktopLatestUpdateStatus> desktopLatestUpdateStatusProvider;

// This build's released version, without the build number.
QString currentAppVersion();

// The latest desktop version of a configuration: only a "windows" or
// "macos" row names one; anything else (an "all" row) gives "0.0.0".
QString desktopLatestVersion(const std::optional<AppUpdateConfig>& config);

}  // namespace quillet
