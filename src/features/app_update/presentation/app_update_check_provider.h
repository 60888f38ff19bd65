#pragma once

#include "features/app_update/domain/update_check_result.h"
#include "platform/state/provider.h"

namespace quillet {

// The update check of this run. Until the check against the backend's
// update configuration is built it answers "no update", so nothing is
// forced or prompted.
extern const FutureProvider<UpdateCheckResult> appUpdateCheckProvider;

}  // namespace quillet
