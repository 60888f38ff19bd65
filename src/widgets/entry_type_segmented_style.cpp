/*
 * Maps a palette to the five colours of a two-segment switch and writes them into a style sheet,
 * where a button's checked state picks the set that applies.
 */
#include "widgets/entry_type_segmented_style.h"

#include "theme/app_colors.h"

#include <QPalette>

namespace quillet {

SegmentedButtonStyle entryTypeSegmentedStyle(const QPalette& scheme) {
    const QColor primary = scheme.color(QPalette::Highlight);
    QColor tint = primary;
    tint.setAlpha(0x26);  // 15 %, as the selected cells of the time picker
    QColor outline = scheme.color(QPalette::Mid);
    // The values follow the struct's field order; all are QColor, so a swapped pair would still
    // compile.
    return SegmentedButtonStyle{tint, primary, QColor(Qt::transparent), scheme.color(QPalette::ButtonText), outline};
}

QString SegmentedButtonStyle::styleSheet() const {
    // %5 stands twice, so the focus border has the colour of the checked text.
    return QStringLiteral(
               "QPushButton, QToolButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
               " padding: 6px 16px; }"
               "QPushButton:checked, QToolButton:checked { background: %4; color: %5; font-weight: 600; }"
               "QPushButton:focus, QToolButton:focus { border: 2px solid %5; }")
        .arg(cssColour(unselectedBackground), cssColour(unselectedForeground), cssColour(outline), cssColour(selectedBackground),
             cssColour(selectedForeground));
}

}  // namespace quillet
