#pragma once

#include "theme/app_colors.h"

#include <QColor>
#include <QWidget>

namespace quillet {

// The colour roles that the charts and sheets name beside the neutral
// palette: the accents of the primary colour and the containers, outlines
// and inverse surfaces of one brightness, from the brand teal. Header-only,
// so that the theme folder's unity batches stay as they are.
struct SchemeColors {
    QColor primary;
    QColor tertiary;
    QColor surface;
    QColor surfaceContainerHighest;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor onInverseSurface;

    static const SchemeColors& light() {
        static const SchemeColors roles{AppColors::primary, QColor(0x4A6179), AppColors::light().surface,
                                        QColor(0xE0E3E2),   QColor(0x191C1C), QColor(0x3F4948),
                                        QColor(0xBEC9C8),   QColor(0x2D3131), QColor(0xEFF1F0)};
        return roles;
    }
    static const SchemeColors& dark() {
        static const SchemeColors roles{AppColors::primary, QColor(0xB2C9E5), AppColors::dark().surface,
                                        QColor(0x323535),   QColor(0xE0E3E2), QColor(0xBEC9C8),
                                        QColor(0x3F4948),   QColor(0xE0E3E2), QColor(0x2D3131)};
        return roles;
    }
    // The roles of the widget's current theme (its window colour decides).
    static const SchemeColors& of(const QWidget* widget) { return AppColors::of(widget).isDark ? dark() : light(); }
};

}  // namespace quillet
