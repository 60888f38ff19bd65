/*
 * Keeps the compare switch in memory and in the preferences.
 */
#include "core/shell/compare_toggle_notifier.h"

namespace quillet {

// The parameter is moved from, so the stored value is read through the member, which is declared
// and therefore initialised first.
CompareToggleNotifier::CompareToggleNotifier(std::shared_ptr<Preferences> preferences)
    : _preferences(std::move(preferences)), _state(_preferences->boolValue(kPreferenceKey, false)) {}

QCoro::Task<void> CompareToggleNotifier::toggle() {
    _state = !_state;
    Q_EMIT stateChanged(_state);
    _preferences->setBool(kPreferenceKey, _state);
    co_return;
}

}  // namespace quillet
