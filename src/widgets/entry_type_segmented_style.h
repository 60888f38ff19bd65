#pragma once

#include <QColor>
#include <QString>

class QPalette;

namespace quillet {

// The look of the two-segment expense / income switch of the desktop
// expenses and statistics tabs: the selected segment is tinted with the
// scheme's primary colour and shows its content in it; the other is clear.
struct SegmentedButtonStyle {
    QColor selectedBackground;
    QColor selectedForeground;
    QColor unselectedBackground;
    QColor unselectedForeground;
    QColor outline;

    // A style sheet for checkable buttons (QPushButton / QToolButton), the
    // checked one being the selected segment.
    QString styleSheet() const;
};

// The style for the given colour scheme (its Highlight is the primary colour).
SegmentedButtonStyle entryTypeSegmentedStyle(const QPalette& scheme);

}  // namespace quillet
