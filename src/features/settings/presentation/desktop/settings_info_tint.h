#pragma once

#include "theme/app_colors.h"

namespace quillet {

// The fill of the settings pages' information boxes: the primary colour,
// faint, so that it reads on either brightness.
inline QColor settingsInfoTint() {
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    return tint;
}

}  // namespace quillet
