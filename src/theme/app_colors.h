#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace quillet {

// The neutral colours of one brightness. Screens ask AppColors::of(widget)
// for the palette in force instead of testing the brightness themselves; the
// brand colours are the same in both palettes.
struct AppColors {
    bool isDark = false;
    QColor textPrimary;
    QColor textSecondary;
    QColor textHint;
    QColor labelMuted;
    QColor surface;
    QColor background;
    QColor surfaceMuted;
    QColor divider;
    QColor border;
    QColor borderStrong;
    QColor dividerLight;

    static const AppColors& light();
    static const AppColors& dark();
    // The palette of the widget's current theme (its window colour decides).
    static const AppColors& of(const QWidget* widget);

    static inline const QColor primary{0x00, 0xB4, 0xB4};
    static inline const QColor primaryDark{0x00, 0x8B, 0x8B};
    static inline const QColor primaryLight{0x5E, 0xEA, 0xD4};
    static inline const QColor accentGreen{0x7E, 0xD9, 0x57};
    static inline const QColor danger{0xEF, 0x44, 0x44};
    static inline const QColor success{0x22, 0xC5, 0x5E};
    static inline const QColor amber{0xF5, 0x9E, 0x0B};
};

// A colour as style sheets take it, alpha included ("rgba(0,180,180,51)").
QString cssColour(const QColor& colour);

}  // namespace quillet
