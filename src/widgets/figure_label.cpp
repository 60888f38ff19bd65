/*
 * Spares a label the measuring of its text when only digits changed. Both size hints go through
 * `measured`, which compares the label's present shape, its digits flattened to 0, with the one it
 * kept, and asks QLabel when they differ or the kept one may not be reused.
 */
#include "widgets/figure_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace quillet {

namespace {

// "+14,597,318원" becomes "+00,000,000원", so figures with the same pattern compare equal, while
// "99" and "100" do not.
QString digitPattern(const QString& text) {
    QString pattern = text;
    for (QChar& c : pattern)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QLatin1Char('0');
    return pattern;
}

// A digit the font lacks would be drawn from a fallback face, whose height may differ.
bool digitsInFace(const QFont& font) {
    const QFontMetrics metrics(font);
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        if (!metrics.inFont(QChar(digit))) return false;
    return true;
}

}  // namespace

FigureLabel::FigureLabel(const QString& text, QWidget* parent) : TintedTextLabel(text, parent) {}

const FigureLabel::Measured& FigureLabel::measured() const {
    ensurePolished();  // as QLabel's hints: polishing may bring the style sheet's font
    LabelTextShape shape = LabelTextShape::of(*this, digitPattern(text()));
    if (_measured && _measured->keepsHeight && _measured->shape == shape) return *_measured;
    const bool oneLine = !shape.wrap && shape.format == Qt::PlainText && !text().contains(QLatin1Char('\n'));
    const bool keepsHeight = oneLine && shape.policy.horizontalPolicy() == QSizePolicy::Ignored && digitsInFace(shape.font);
    // `shape` is moved away here, so whatever reads it has to come before this line.
    _measured = Measured{std::move(shape), keepsHeight, QLabel::sizeHint(), QLabel::minimumSizeHint()};
    return *_measured;
}

QSize FigureLabel::sizeHint() const { return measured().hint; }

QSize FigureLabel::minimumSizeHint() const { return measured().minimum; }

void FigureLabel::changeEvent(QEvent* event) {
    // A font, style, screen or language change may set the same text in other faces.
    _measured.reset();
    QLabel::changeEvent(event);
}

}  // namespace quillet
