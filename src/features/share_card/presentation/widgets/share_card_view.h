#pragma once

#include "features/share_card/domain/share_card.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace quillet {

// One thing the card draws, where and how. The card lays itself out once
// into these, so what it shows can be read without reading pixels.
struct ShareCardPiece {
    enum class Kind { text, box, bar, icon };
    Kind kind = Kind::text;
    QString key;       // what it is: "title", "headline-value", "row-value:net", "category-name", ...
    QRectF rect;       // in the card's own pixels (body pieces before the body fit)
    QString text;      // the text, or the icon key
    QFont font;        // pixel sized
    QColor colour;     // text colour, box fill or bar fill
    QColor track;      // bar track
    qreal radius = 0;
    qreal value = 0;   // a bar's fill, 0 to 1
    qreal textScale = 1;  // below 1 when a figure was shrunk to fit
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool inBody = false;  // drawn under the body fit
};

// A share card as a fixed-size picture: 360 × 360 or 360 × 640, light, in
// its own pixel-sized fonts so that neither the window nor the text scale
// changes it. Shown smaller on the sheet's pages (display scale); captured
// at its own size.
class ShareCardView : public QWidget {
public:
    ShareCardView(ShareCard card, ShareCardRatio ratio, QWidget* parent = nullptr);

    static QSize cardSize(ShareCardRatio ratio);

    const ShareCard& card() const { return _card; }
    ShareCardRatio ratio() const { return _ratio; }
    // The view's size is the card's times this; drawing scales with it.
    void setDisplayScale(qreal scale);
    qreal displayScale() const { return _displayScale; }

    const QList<ShareCardPiece>& pieces() const { return _pieces; }
    QList<ShareCardPiece> piecesWithKey(const QString& key) const;
    // Below 1 when the body ("share-card-body-fit") had to shrink; never above.
    qreal bodyFitScale() const { return _bodyFit; }
    bool hasHero() const { return _hasHero; }  // "share-card-hero"

    // Draws the card at its own size onto a painter set to card pixels.
    void paintCard(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void compose();

    ShareCard _card;
    ShareCardRatio _ratio;
    qreal _displayScale = 1.0;
    QList<ShareCardPiece> _pieces;
    QPointF _bodyOrigin;
    qreal _bodyFit = 1.0;
    bool _hasHero = false;
};

}  // namespace quillet
