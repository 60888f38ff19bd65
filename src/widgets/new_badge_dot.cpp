/*
 * Paints a filled, borderless circle across a small widget of fixed size.
 */
#include "widgets/new_badge_dot.h"

#include "theme/app_colors.h"

#include <QPainter>

namespace quillet {

NewBadgeDot::NewBadgeDot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("new_badge_dot"));
    setFixedSize(kDiameter, kDiameter);
    // Mouse events pass to the widget beneath, so a dot laid over a tile doesn't block its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NewBadgeDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::danger);
    painter.drawEllipse(rect());
}

}  // namespace quillet
