#pragma once

#include <QString>

namespace quillet::FirstRunKeys {

// The preference keys of the first start and of the installation's
// identity in analytics.
inline const QString onboardingCompleted = QStringLiteral("onboarding_completed");
inline const QString newInstallFirstRun = QStringLiteral("new_install_first_run_v1");
inline const QString onboardingCompletedDate = QStringLiteral("onboarding_completed_date");
inline const QString hasOpenedBefore = QStringLiteral("has_opened_before");
inline const QString installDate = QStringLiteral("install_date");

}  // namespace quillet::FirstRunKeys
