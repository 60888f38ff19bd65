#include "widgets/scrim_overlay.h"

#include "theme/app_colors.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

ScrimOverlay::ScrimOverlay(QWidget* parent, qreal opacity, bool withCard) : QWidget(parent), _opacity(opacity) {
    setObjectName(QStringLiteral("scrim_overlay"));
    if (withCard) {
        _card = new QFrame(this);
        _card->setObjectName(QStringLiteral("scrim_overlay_card"));
        _card->setStyleSheet(QStringLiteral("QFrame#scrim_overlay_card { background: %1; border-radius: 16px; }")
                                 .arg(AppColors::of(parent).surface.name()));
        _cardLayout = new QVBoxLayout(_card);
        _cardLayout->setContentsMargins(24, 24, 24, 20);
        _cardLayout->setSpacing(12);
    }
    parent->installEventFilter(this);
    fit();
    show();
    raise();
}

bool ScrimOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) fit();
    return QWidget::eventFilter(watched, event);
}

void ScrimOverlay::fit() {
    setGeometry(parentWidget()->rect());
    if (!_card) return;
    const int width = std::min(420, std::max(200, this->width() - 48));
    const int maxHeight = std::max(120, int(window()->height() * 0.7));
    _card->setFixedWidth(width);
    const int wanted = _card->hasHeightForWidth() ? _card->heightForWidth(width) : _card->sizeHint().height();
    const int height = std::min(maxHeight, std::max(wanted, _card->minimumHeight()));
    _card->setFixedHeight(height);
    _card->move((this->width() - width) / 2, (this->height() - height) / 2);
}

void ScrimOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor scrim(Qt::black);
    scrim.setAlphaF(_opacity);
    painter.fillRect(rect(), scrim);
}

void ScrimOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (_card && _card->geometry().contains(event->position().toPoint())) return;
    if (onDismiss) onDismiss();
}

}  // namespace quillet
