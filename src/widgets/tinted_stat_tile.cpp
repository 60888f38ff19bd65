#include "widgets/tinted_stat_tile.h"

#include "theme/app_colors.h"

namespace quillet {

BoxDecoration tintedStatTileDecoration() {
    QColor tint = AppColors::primary;
    tint.setAlpha(0x14);  // 8 %: a tint that leaves dark and light card text readable
    return BoxDecoration{tint, 12, std::nullopt, 1};
}

}  // namespace quillet
