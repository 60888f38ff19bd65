#include "services/usage/ad_service.h"

#include <stdexcept>

namespace quillet {

AdService& AdService::instance() {
    static AdService service;
    return service;
}

void AdService::showRewardedAd(const std::function<void()>& onDismissed, const std::function<void()>& onFailed,
                               const std::function<void()>& onRewarded) const {
    Q_UNUSED(onDismissed) Q_UNUSED(onRewarded)
    // No ad is ever loaded here, so the failure callback answers at once.
    if (onFailed) onFailed();
}

QString AdService::adUnitId() const { throw std::logic_error("Unsupported platform"); }

}  // namespace quillet
