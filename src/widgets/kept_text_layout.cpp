#include "widgets/kept_text_layout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace quillet {

namespace {

constexpr int kKeptTextRoom = 2000;        // the room a one-line text is measured in
constexpr qreal kKeptTextLineRoom = 0x01000000;  // a line that never wraps, as QPainter lays it

// Whether drawText could lay the text out otherwise than a plain layout:
// it turns tabs and line breaks into spaces or separators, measures with
// the bidirectional pass off, keeps trailing spaces on unwrapped lines, and
// draws underlines after the text.
bool keptTextNeedsPainter(const QString& text, const QFont& font) {
    if (text.isEmpty() || font.underline() || font.strikeOut() || font.overline()) return true;
    if (text.back().isSpace()) return true;
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x9c) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

}  // namespace

KeptTextLayout::KeptTextLayout(const QString& text, const QFont& font, int wrapWidth)
    : _text(text), _font(font), _wrapWidth(wrapWidth) {
    if (!keptTextNeedsPainter(text, font)) {
        auto layout = std::make_shared<QTextLayout>(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);  // the shaped glyphs stay for painting
        // The pass stays open: a new pass would shape the text again, while
        // lines cleared inside it are broken anew from the glyphs it has.
        layout->beginLayout();
        _layout = std::move(layout);
        _leading = QFontMetricsF(font).leading();
    }
    layOut();
}

void KeptTextLayout::wrapAt(int wrapWidth) {
    if (wrapWidth == _wrapWidth) return;
    if (_layout && _layout.use_count() > 1) {  // shared with a copy: lay out a layout of our own
        *this = KeptTextLayout(_text, _font, wrapWidth);
        return;
    }
    _wrapWidth = wrapWidth;
    layOut();
}

void KeptTextLayout::layOut() {
    if (!_layout) {
        const int room = _wrapWidth == kNoWrap ? kKeptTextRoom : _wrapWidth;
        _size = QFontMetrics(_font).boundingRect(QRect(0, 0, room, kKeptTextRoom), drawFlags() & ~Qt::AlignVCenter, _text).size();
        return;
    }
    // The lines stacked as QPainter stacks them: each on a whole pixel,
    // the font's leading between them.
    const qreal lineWidth = _wrapWidth == kNoWrap ? kKeptTextLineRoom : qreal(std::max(0, _wrapWidth));
    const qreal leading = _leading;
    qreal height = -leading;
    qreal width = 0;
    _layout->clearLayout();
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
    }
    _width = width;
    _height = height;
    _size = QRectF(0, 0, width, height).toAlignedRect().size();
}

int KeptTextLayout::drawFlags() const {
    return Qt::AlignLeft | Qt::AlignVCenter | (_wrapWidth == kNoWrap ? 0 : Qt::TextWordWrap);
}

void KeptTextLayout::paint(QPainter& painter, const QRect& rect) const {
    if (_text.isEmpty() || painter.pen().style() == Qt::NoPen) return;
    const qreal top = (rect.height() - _height) / 2;
    const QRectF bounds(rect.x(), rect.y() + top, _width, _height);
    // Laid out for another width, clipped, or mirrored: as QPainter draws it.
    // (A painter's direction is "auto" on an image: left to right for a
    // text without right-to-left letters, which this layout holds.)
    const bool kept = _layout && (_wrapWidth == kNoWrap || _wrapWidth == rect.width()) &&
                      painter.layoutDirection() != Qt::RightToLeft && QRectF(rect).contains(bounds);
    if (!kept) {
        painter.setFont(_font);
        painter.drawText(rect, drawFlags(), _text);
        return;
    }
    for (int i = 0; i < _layout->lineCount(); ++i) _layout->lineAt(i).draw(&painter, QPointF(rect.x(), rect.y() + top));
}

}  // namespace quillet
