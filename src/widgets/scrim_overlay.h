#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QVBoxLayout;

namespace quillet {

// A layer over the whole of its parent in a translucent black, taking
// every click, with an optional card in its middle. A click on the layer
// beside the card calls `onDismiss`; clicks on the card stay on it.
class ScrimOverlay : public QWidget {
public:
    // `opacity` 0..1 of the black; `withCard` makes the centred card.
    ScrimOverlay(QWidget* parent, qreal opacity, bool withCard = true);

    std::function<void()> onDismiss;
    // The card's column, empty at first; none without a card.
    QVBoxLayout* cardLayout() const { return _cardLayout; }
    QFrame* card() const { return _card; }
    // Covers the parent again and sizes the card to its content.
    void fit();
    // The card is never shorter than this (when the window is tall enough).
    void setCardMinimumHeight(int height) { _cardMinimumHeight = height; }
    // The card is never taller than this share of the window (0.7 by default).
    void setCardMaximumHeightShare(qreal share) { _cardMaximumHeightShare = share; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qreal _opacity;
    int _cardMinimumHeight = 0;
    qreal _cardMaximumHeightShare = 0.7;
    QFrame* _card = nullptr;
    QVBoxLayout* _cardLayout = nullptr;
};

}  // namespace quillet
