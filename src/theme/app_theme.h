#pragma once

#include "core/theme/theme_mode_provider.h"

#include <QString>

class QApplication;

namespace quillet {

// The light and dark themes of the whole window: palette, text font, icon
// font and one style sheet, so that screens take their looks from here.
class AppTheme {
public:
    // Installs the theme of that brightness on the application.
    static void apply(QApplication& app, bool dark);
    // The brightness a mode gives on this system.
    static bool isDark(ThemeMode mode);
    // The text font families in order of preference for the language in force.
    static QStringList fontFamilies();
    static QString styleSheet(bool dark);
};

}  // namespace quillet
