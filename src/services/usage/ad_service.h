#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quillet {

// Rewarded ads. The desktop has no ad unit, so nothing is ever loaded: no ad
// is ready, showing one fails at once, and asking for the unit id says the
// platform is unsupported.
class AdService {
public:

    static AdService& instance();

    bool isRewardedAdReady() const { return false; }
    void showRewardedAd(const std::function<void()>& onDismissed, const std::function<void()>& onFailed,
                        const std::function<void()>& onRewarded) const;
    // Throws UnsupportedPlatformError.
    QString adUnitId() const;
};

}  // namespace quillet
