/*
 * Provides the look shared by header controls: a style for a bordered box in light or dark
 * colours, and a small "Today" button. The caller names both objects and connects the button's
 * click itself.
 */
#include "features/stats/presentation/desktop/stats_header_parts.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QToolButton>

namespace quillet {

namespace {

// The value is read as alpha, red, green, blue, so the leading FF makes the border opaque.
const QColor kStatsHeaderPartsBorderLight = QColor::fromRgba(0xFFF1F5F9);
const QColor kStatsHeaderPartsBorderDark = QColor::fromRgba(0xFF334155);

}  // namespace

// The #name selector confines the border to the widget with that object name, leaving its children
// unframed.
QString statsHeaderBoxStyle(const QString& objectName, bool dark, const QString& padding) {
    return QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; padding: %3; background: transparent; }")
        .arg(objectName, cssColour(dark ? kStatsHeaderPartsBorderDark : kStatsHeaderPartsBorderLight), padding);
}

QToolButton* statsTodayChip(const QString& objectName, QWidget* parent) {
    auto* chip = new QToolButton(parent);
    chip->setObjectName(objectName);
    chip->setText(tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")));
    chip->setCursor(Qt::PointingHandCursor);
    // An alpha of 26 out of 255 gives a tint of about 10 percent.
    chip->setStyleSheet(QStringLiteral("QToolButton{color:%1;background:%2;border:none;border-radius:9px;padding:2px 8px;"
                                       "font-size:11px;font-weight:700;}")
                            .arg(cssColour(AppColors::primary), cssColour(QColor(0, 180, 180, 26))));
    return chip;
}

}  // namespace quillet
