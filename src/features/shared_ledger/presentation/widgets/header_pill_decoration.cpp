/*
 * Tints the primary colour through its alpha, so whatever lies behind the pill shows through it.
 */
#include "features/shared_ledger/presentation/widgets/header_pill_decoration.h"

#include "theme/app_colors.h"

namespace quillet {

BoxDecoration headerPillDecoration(const QWidget* widget) {
    QColor fill = AppColors::primary;
    fill.setAlphaF(AppColors::of(widget).isDark ? 0.16 : 0.08);
    return BoxDecoration{fill, 10};
}

}  // namespace quillet
