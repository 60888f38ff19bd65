/*
 * Dims a parent widget and centres an optional card over it. All sizing runs through fit(), which
 * the constructor calls once and the event filter calls again when the parent is resized or when
 * the parent or the card asks for a new layout. Mouse presses are accepted here, so they do not
 * travel on to the parent.
 */
#include "widgets/scrim_overlay.h"

#include "theme/app_colors.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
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
        // The card's widgets show one turn after they are added: it is sized
        // again whenever its layout changes.
        _card->installEventFilter(this);
    }
    // The parent must not be null: it is watched here, and fit() reads its size.
    parent->installEventFilter(this);
    fit();
    show();
    raise();
}

bool ScrimOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) fit();
    if (watched == _card && event->type() == QEvent::LayoutRequest) fit();
    return QWidget::eventFilter(watched, event);
}

void ScrimOverlay::fit() {
    setGeometry(parentWidget()->rect());
    if (!_card) return;
    // Leaves 24 pixels on each side, within 200 to 420: a layer 400 wide gives 352, one 1000 wide
    // gives 420.
    const int width = std::min(420, std::max(200, this->width() - 48));
    const int maxHeight = std::max(120, int(window()->height() * _cardMaximumHeightShare));
    _card->setFixedWidth(width);
    // Widgets added to a shown card appear only on the next turn; counted now,
    // the card gets their height at once.
    for (QWidget* child : _card->findChildren<QWidget*>())
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
    QLayout* layout = _card->layout();
    // Drops the cached hints, so that the children just shown are counted.
    layout->invalidate();
    int wanted = layout->sizeHint().height();
    // Wrapped text can need more height at this fixed width than the plain hint says.
    if (layout->hasHeightForWidth()) wanted = std::max(wanted, layout->totalHeightForWidth(width));
    // The maximum wins over the minimum: in a window 1000 high with a share of 0.7, a minimum of
    // 750 still gives 700.
    const int height = std::min(maxHeight, std::max(wanted, _cardMinimumHeight));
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
    // A press that the card's widgets ignore travels up to this layer, so it has to be told apart
    // from one beside the card.
    if (_card && _card->geometry().contains(event->position().toPoint())) return;
    if (onDismiss) onDismiss();
}

}  // namespace quillet
