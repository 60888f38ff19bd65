/*
 * Holds the theme mode and converts it to and from its stored text. The notifier reads the
 * preference once, when built; later changes go through setMode, which updates the field, then
 * signals, then writes.
 */
#include "core/theme/theme_mode_provider.h"

#include <stdexcept>

namespace quillet {

ThemeMode themeModeFromPreference(const std::optional<QString>& stored) {
    // The comparison is exact, so "Dark" follows the system as well.
    if (stored == QStringLiteral("light")) return ThemeMode::light;
    if (stored == QStringLiteral("dark")) return ThemeMode::dark;
    return ThemeMode::system;
}

QString themeModePreferenceValue(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return QStringLiteral("light");
        case ThemeMode::dark: return QStringLiteral("dark");
        case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeModeNotifier::ThemeModeNotifier(std::shared_ptr<Preferences> preferences)
    : _preferences(std::move(preferences)), _mode(themeModeFromPreference(_preferences->getString(kPreferenceKey))) {}

QCoro::Task<void> ThemeModeNotifier::setMode(ThemeMode mode) {
    // Set before the signal so that a listener calling mode() gets the new value.
    _mode = mode;
    Q_EMIT modeChanged(mode);
    // The exception travels in the returned task and reaches a caller that awaits it.
    if (!_preferences->setString(kPreferenceKey, themeModePreferenceValue(mode)))
        throw std::runtime_error("app_theme_mode could not be written");
    co_return;
}

}  // namespace quillet
