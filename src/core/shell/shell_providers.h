#pragma once

#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <stdexcept>

namespace quillet {

// The preferences store as an entry of the container. Start-up always
// overrides it with the opened store; reading it without that override fails.
inline const Provider<Preferences> sharedPreferencesProvider{
    [](Ref&) -> std::shared_ptr<Preferences> {
        throw std::logic_error("sharedPreferencesProvider must be overridden");
    },
    QStringLiteral("sharedPreferencesProvider")};

// Raised by one after every change of personal or shared data that other
// screens show; watchers reload on each change. The value means nothing
// beyond increasing.
inline const StateProvider<int> expenseDataVersionProvider{0, QStringLiteral("expenseDataVersionProvider")};

// Raises the data version by one and logs the new version.
void notifyExpenseDataChanged(ProviderContainer& container);

}  // namespace quillet

namespace quillet {

// The selected sidebar tab, 0 to 5 in the order of DesktopNavTab.
inline const StateProvider<int> selectedTabIndexProvider{0, QStringLiteral("selectedTabIndexProvider")};

}  // namespace quillet
