#pragma once

#include "core/shell/shell_providers.h"

#include <optional>

namespace quillet {

// Whether the second onboarding still waits. The desktop never writes the
// status; it only honours what the phone edition left in the preferences.
class OnboardingV2GateService {
public:
    explicit OnboardingV2GateService(std::shared_ptr<Preferences> preferences) : _preferences(std::move(preferences)) {}

    std::optional<QString> status() const { return _preferences->getString(kStatusKey); }
    bool isPending() const { return status() == QStringLiteral("pending"); }

    static inline const QString kStatusKey = QStringLiteral("onboarding_v2_status");

private:
    std::shared_ptr<Preferences> _preferences;
};

// False whenever the gate cannot be asked, notably before start-up installed
// the preferences store.
inline const ValueProvider<bool> onboardingV2PendingProvider{
    [](Ref& ref) {
        try {
            return OnboardingV2GateService(ref.watch(sharedPreferencesProvider)).isPending();
        } catch (...) {
            return false;
        }
    },
    QStringLiteral("onboardingV2PendingProvider")};

}  // namespace quillet
