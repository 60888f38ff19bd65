#include "features/app_update/presentation/app_update_check_provider.h"

#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureProvider<UpdateCheckResult> appUpdateCheckProvider{
    [](Ref&) -> QCoro::Task<UpdateCheckResult> { co_return UpdateCheckResult{}; },
    QStringLiteral("appUpdateCheckProvider")};

}  // namespace quillet
