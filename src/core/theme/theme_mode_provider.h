#pragma once

#include "core/shell/shell_providers.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quillet {

enum class ThemeMode { system = 0, light = 1, dark = 2 };

// "light" and "dark" as stored; anything else (also nothing) follows the system.
ThemeMode themeModeFromPreference(const std::optional<QString>& stored);
QString themeModePreferenceValue(ThemeMode mode);

class ThemeModeNotifier : public QObject {
    Q_OBJECT
public:
    explicit ThemeModeNotifier(std::shared_ptr<Preferences> preferences);

    ThemeMode mode() const { return _mode; }
    // Switches at once so the window re-themes, then stores the choice. A
    // failed write keeps the new mode for this run.
    QCoro::Task<void> setMode(ThemeMode mode);

    static inline const QString kPreferenceKey = QStringLiteral("app_theme_mode");

Q_SIGNALS:
    void modeChanged(ThemeMode mode);

private:
    std::shared_ptr<Preferences> _preferences;
    ThemeMode _mode;
};

inline const Provider<ThemeModeNotifier> themeModeProvider{
    [](Ref& ref) { return std::make_shared<ThemeModeNotifier>(ref.watch(sharedPreferencesProvider)); },
    QStringLiteral("themeModeProvider")};

}  // namespace quillet
