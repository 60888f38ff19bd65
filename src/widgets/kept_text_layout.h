#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QRect;
class QTextLayout;

namespace quillet {

// A plain text laid out once in its font and painted from that layout.
// QPainter::drawText lays the text out and shapes it anew at every paint,
// and looks a font engine up for the painter's font each time; a widget
// that paints dozens of texts pays that on every paint.
//
// size() is what QFontMetrics::boundingRect measures for the text, and
// paint() draws what QPainter::drawText(rect, Qt::AlignLeft |
// Qt::AlignVCenter, text) draws, wrapped at the width given (and drawn into
// a rect of that width) or on one line. A text this layout could lay out
// otherwise than drawText (tabs, line breaks, right-to-left script,
// underlines, a trailing space, or a rect it does not fit) is measured and
// drawn by QFontMetrics and QPainter themselves.
//
// wrapAt() breaks the same text at another width without shaping it anew
// (shaping is most of what laying a text out costs): a wrapping label
// measures its text at half a dozen widths before it is painted.
class KeptTextLayout {
public:
    static constexpr int kNoWrap = -1;

    KeptTextLayout(const QString& text, const QFont& font, int wrapWidth = kNoWrap);

    const QString& text() const { return _text; }
    const QFont& font() const { return _font; }
    int wrapWidth() const { return _wrapWidth; }
    QSize size() const { return _size; }
    void paint(QPainter& painter, const QRect& rect) const;

    // Lays the text out again wrapped at `wrapWidth` (or on one line); size()
    // and paint() then answer for that width. Copies made before keep theirs.
    void wrapAt(int wrapWidth);

private:
    int drawFlags() const;
    void layOut();

    QString _text;
    QFont _font;
    int _wrapWidth;
    QSize _size;
    qreal _width = 0;                     // unrounded: the widest line
    qreal _height = 0;                    // unrounded, as the lines stack
    qreal _leading = 0;                   // the font's, between lines
    std::shared_ptr<QTextLayout> _layout;  // none when drawn by QPainter itself
};

}  // namespace quillet
