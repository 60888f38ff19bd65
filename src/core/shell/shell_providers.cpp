/*
 * Announces changed expense data by storing a version one higher than the last, so every call
 * gives watchers a different value.
 */
#include "core/shell/shell_providers.h"

#include "base/log.h"

namespace quillet {

void notifyExpenseDataChanged(ProviderContainer& container) {
    const int version = container.read(expenseDataVersionProvider) + 1;
    container.setState(expenseDataVersionProvider, version);
    log::info(QStringLiteral("DataSync"), QStringLiteral("지출 데이터 변경 알림 (v%1)").arg(version));
}

}  // namespace quillet
