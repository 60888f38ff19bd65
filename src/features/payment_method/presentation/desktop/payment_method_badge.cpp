/*
 * Measures and paints a one-line mark from a name, an icon name and a colour fixed at
 * construction. The size hints and paintEvent measure with the same textFont(font()), so the room
 * asked for matches what is drawn. prefixWidth covers the part that never shrinks; the name takes
 * what is left.
 */
#include "features/payment_method/presentation/desktop/payment_method_badge.h"

#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "theme/icon_font.h"

#include <QPainter>

namespace quillet {

namespace {

const QString kSeparator = QStringLiteral(" · ");
constexpr int kIconSize = 12;
constexpr int kGap = 3;

// Overrides only the pixel size. Measuring with another font than the one painted would make
// sizeHint wrong.
QFont textFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(13);
    return font;
}

}  // namespace

PaymentMethodBadge::PaymentMethodBadge(const PaymentMethodEntity& method, const QColor& colour, QWidget* parent)
    : QWidget(parent), _name(method.name), _icon(paymentMethodTypeIconName(method.type)), _colour(colour) {
    setObjectName(QStringLiteral("payment_method_badge"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(method.name);
}

// Must equal the steps x takes in paintEvent: a separator 10 pixels wide gives 10 + 12 + 3 = 25,
// where the name starts.
int PaymentMethodBadge::prefixWidth() const {
    return QFontMetrics(textFont(font())).horizontalAdvance(kSeparator) + kIconSize + kGap;
}

QSize PaymentMethodBadge::sizeHint() const {
    const QFontMetrics metrics(textFont(font()));
    return {prefixWidth() + metrics.horizontalAdvance(_name), metrics.height()};
}

// Leaves the name out, so a layout may squeeze it down to nothing while separator and icon still
// fit.
QSize PaymentMethodBadge::minimumSizeHint() const { return {prefixWidth(), QFontMetrics(textFont(font())).height()}; }

void PaymentMethodBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = textFont(this->font());
    painter.setFont(font);
    painter.setPen(_colour);
    const QFontMetrics metrics(font);
    int x = 0;
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(kSeparator), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     kSeparator);
    x += metrics.horizontalAdvance(kSeparator);
    painter.setFont(IconFont::font(kIconSize));
    painter.drawText(QRect(x, 0, kIconSize, height()), Qt::AlignCenter, IconFont::glyph(_icon));
    x += kIconSize + kGap;
    painter.setFont(font);
    // Method names come from synchronised rows: plain text, elided.
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(_name, Qt::ElideRight, std::max(0, width() - x)));
}

}  // namespace quillet
