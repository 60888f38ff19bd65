/*
 * Supplies the light and dark palettes, picks one for a widget, and formats colours for style
 * sheets. Each palette is built on first use and lives until exit, so references stay valid but do
 * not follow a theme change; call of() again after one.
 */
#include "theme/app_colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace quillet {

namespace {
// fromRgb ignores any alpha in the number and yields an opaque colour, so the alpha is set
// separately, from 0 to 255.
QColor withAlpha(QRgb rgb, int alpha) {
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlpha(alpha);
    return colour;
}
}  // namespace

const AppColors& AppColors::light() {
    // The values are positional: the order must match the members' declaration and the list in
    // dark().
    static const AppColors palette{false,
                                   QColor(0x111817),
                                   QColor(0x5A7C79),
                                   QColor(0x94A3B8),
                                   QColor(0x64748B),
                                   QColor(0xFFFFFF),
                                   QColor(0xF8FAF9),
                                   QColor(0xF8FAFC),
                                   QColor(0xF1F5F9),
                                   QColor(0xE2E8F0),
                                   QColor(0xE2E8F0),
                                   withAlpha(0xE2E8F0, 0x4D)};
    return palette;
}

const AppColors& AppColors::dark() {
    static const AppColors palette{true,
                                   QColor(0xFFFFFF),
                                   QColor(0xA0A0A0),
                                   QColor(0x6B7280),
                                   QColor(0x9CA3AF),
                                   QColor(0x1E1E1E),
                                   QColor(0x121212),
                                   QColor(0x2A2A2A),
                                   QColor(0x334155),
                                   QColor(0x374151),
                                   QColor(0x475569),
                                   withAlpha(0x475569, 0x4D)};
    return palette;
}

const AppColors& AppColors::of(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    // Judges by the window colour actually in effect: 0x121212 has lightness 18 and selects dark,
    // 0xF8FAF9 has 249 and selects light. A null widget falls back to the application palette.
    return palette.color(QPalette::Window).lightness() < 128 ? dark() : light();
}

// Alpha is written from 0 to 255, as Qt style sheets accept, not as a web fraction: 0xE2E8F0 with
// alpha 0x4D becomes "rgba(226,232,240,77)".
QString cssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

}  // namespace quillet
