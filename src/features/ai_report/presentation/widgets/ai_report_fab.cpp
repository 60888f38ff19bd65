/*
 * Paints a rounded button by hand and runs a caller's callback when it is clicked. The stored
 * callback decides the rest: setCallback derives the enabled state and focus policy from it, and
 * paintedOpacity reads it at each paint. Painting goes from back to front: gradient body, focus or
 * press mark, main icon, then the badge over the corner.
 */
#include "features/ai_report/presentation/widgets/ai_report_fab.h"

#include "l10n/app_language.h"
#include "theme/ai_accent_colors.h"
#include "theme/icon_font.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillet {

AiReportFab::AiReportFab(std::function<void()> onPressed, QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    const QString name = tr3(QStringLiteral("AI 리포트"), QStringLiteral("AIレポート"), QStringLiteral("AI report"));
    setToolTip(name);
    setAccessibleName(name);
    // Reads the stored callback at click time, so setCallback can swap it without connecting
    // again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onPressed) _onPressed();
    });
    // Goes through setCallback, not the initialiser list, so the enabled state and focus policy
    // match the callback from the start.
    setCallback(std::move(onPressed));
}

void AiReportFab::setCallback(std::function<void()> onPressed) {
    _onPressed = std::move(onPressed);
    // Disabled, not only faded: no click, no focus, no Enter.
    setEnabled(hasCallback());
    setFocusPolicy(hasCallback() ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void AiReportFab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(paintedOpacity());

    const QRectF square(0, 0, kSize, kSize);
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, AiAccentColors::violetLight);
    gradient.setColorAt(0.5, AiAccentColors::violet);
    gradient.setColorAt(1, AiAccentColors::violetDeep);
    QPainterPath body;
    body.addRoundedRect(square, kRadius, kRadius);
    painter.fillPath(body, gradient);
    // The ring is stroked along the widget's own edge, so the outer half of its 2-wide pen is
    // clipped away.
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(body);
    } else if (isDown()) {
        painter.fillPath(body, QColor(0, 0, 0, 40));
    }

    painter.setPen(Qt::white);
    painter.setFont(IconFont::font(28));
    painter.drawText(square, Qt::AlignCenter, IconFont::glyph(QStringLiteral("insights")));

    // The sparkle badge at the top right, a white disc with the violet star.
    const QRectF badge(kSize - 21, 3, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(badge);
    painter.setPen(AiAccentColors::violetDeep);
    painter.setFont(IconFont::font(13));
    painter.drawText(badge, Qt::AlignCenter, IconFont::glyph(QStringLiteral("auto_awesome")));
}

}  // namespace quillet
