/*
 * Draws each payment method row as a card and answers where its buttons lie. paint, partAt and
 * helpEvent take the button areas from partRect, so what is drawn, what can be clicked and what
 * shows a tooltip stay in step. The delegate handles no clicks itself: the view asks partAt and
 * acts on the answer. _handles is the one setting that shifts the layout, and changing it does not
 * repaint the view.
 */
#include "features/payment_method/presentation/desktop/payment_method_card_delegate.h"

#include "features/payment_method/presentation/payment_method_card_texts.h"
#include "features/payment_method/presentation/payment_method_list_model.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quillet {

namespace {

constexpr int kPaymentMethodCardDelegateGap = 12;      // below each card
constexpr int kPadding = 16;  // inside the card
constexpr int kButton = 32;
constexpr int kRoomBelowLast = 88;  // for the add button

// Has to fit the offsets in paint. With a bar the footer ends at 16 + 56 + 30 + 14 + 18 = 134,
// leaving the 16 pixels of padding in 150; without one it ends at 120 of 138.
int cardHeight(bool withBar) { return withBar ? 150 : 138; }
// withBar changes only the height, so partRect, which uses just the top and right edges, can leave
// it out.
QRect cardRect(const QRect& rect, bool withBar = false) {
    return QRect(rect.left(), rect.top(), rect.width() - 1, cardHeight(withBar));
}

QFont pixelFont(const QFont& base, int size, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// Gives null for an index of another model (a proxy, say), for an invalid index and for a row past
// the end; callers must check before use.
const PaymentMethodItem* itemOf(const QModelIndex& index) {
    const auto* model = dynamic_cast<const PaymentMethodListModel*>(index.model());
    if (!model || index.row() >= model->rowCount()) return nullptr;
    return &model->item(index.row());
}

}  // namespace

PaymentMethodCardDelegate::PaymentMethodCardDelegate(const CurrencyFormatter& formatter, QObject* parent)
    : QStyledItemDelegate(parent), _formatter(formatter) {}

QString PaymentMethodCardDelegate::handleHint() {
    return tr3(QStringLiteral("손잡이를 끌어 순서를 바꿀 수 있어요"), QStringLiteral("ハンドルをドラッグして並べ替えできます"),
               QStringLiteral("Drag the handle to reorder"));
}

// Lays the buttons out from the right edge inwards. For a row 400 wide at x = 0 the card's last
// pixel is 398, so right starts at 383: the handle covers 351 to 382, delete 315 to 346 and edit
// 279 to 310. Without handles, delete and edit each move one place (36 pixels) to the right.
QRect PaymentMethodCardDelegate::partRect(const QRect& rect, Part part) const {
    const QRect card = cardRect(rect);
    int right = card.right() - kPadding + 1;
    const int top = card.top() + kPadding + 4;
    const auto take = [&] {
        const QRect button(right - kButton, top, kButton, kButton);
        right -= kButton + 4;
        return button;
    };
    // The order of the take() calls is the order on screen, right to left. A hidden handle must
    // not call take(), or it would leave a hole; its empty rectangle marks it as absent.
    const QRect handle = _handles ? take() : QRect();
    const QRect remove = take();
    const QRect edit = take();
    switch (part) {
        case Part::handle: return handle;
        case Part::remove: return remove;
        case Part::edit: return edit;
        case Part::none: break;
    }
    return {};
}

// The 4-pixel gaps between buttons and the rest of the card give Part::none.
PaymentMethodCardDelegate::Part PaymentMethodCardDelegate::partAt(const QRect& rect, const QPoint& point) const {
    for (const Part part : {Part::handle, Part::remove, Part::edit}) {
        const QRect area = partRect(rect, part);
        if (area.isValid() && area.contains(point)) return part;
    }
    return Part::none;
}

// The height includes the gap under the card, so a row is 138 + 12 = 150 pixels, or 162 with a
// bar. The last row gets 88 more, which means its height changes when rows are added or removed
// after it.
QSize PaymentMethodCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const PaymentMethodItem* item = itemOf(index);
    const bool bar = item && item->progress();
    const bool last = index.row() == index.model()->rowCount() - 1;
    return {option.rect.width(), cardHeight(bar) + kPaymentMethodCardDelegateGap + (last ? kRoomBelowLast : 0)};
}

void PaymentMethodCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const PaymentMethodItem* item = itemOf(index);
    if (!item) return;
    const PaymentMethodCardTexts texts = paymentMethodCardTexts(*item, _formatter);
    const AppColors& colours = AppColors::of(option.widget ? option.widget->window() : nullptr);
    const QRect card = cardRect(option.rect, texts.progress.has_value());
    // The view uses one painter for its rows, so the font, pen, brush and hints set here must be
    // undone by the restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset centres the 1-pixel border on whole pixels; without it antialiasing
    // would smear the line over two.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(outline, colours.surface);
    painter->setPen(QPen(colours.border, 1));
    painter->drawPath(outline);

    const QFont base = option.font;
    const int left = card.left() + kPadding;
    const int top = card.top() + kPadding;
    // Type icon.
    painter->setFont(IconFont::font(26));
    painter->setPen(AppColors::primary);
    painter->drawText(QRect(left, top + 6, 28, 28), Qt::AlignCenter, IconFont::glyph(texts.iconName));
    // Name and type; synchronised names are drawn as plain text, elided.
    const int textLeft = left + 40;
    // Edit is the leftmost button, so the texts stop 8 pixels before it, whether or not the handle
    // is shown.
    const int textRight = partRect(option.rect, Part::edit).left() - 8;
    painter->setFont(pixelFont(base, 15, QFont::Bold));
    painter->setPen(colours.textPrimary);
    const QRect nameRect(textLeft, top, textRight - textLeft, 22);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(texts.name, Qt::ElideRight, nameRect.width()));
    painter->setFont(pixelFont(base, 12));
    painter->setPen(colours.textSecondary);
    painter->drawText(QRect(textLeft, top + 22, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      texts.typeLabel);
    // Buttons.
    const auto glyph = [&](Part part, const QString& name, const QColor& colour) {
        const QRect area = partRect(option.rect, part);
        // Skips the handle when the list cannot be reordered.
        if (!area.isValid()) return;
        painter->setFont(IconFont::font(20));
        painter->setPen(colour);
        painter->drawText(area, Qt::AlignCenter, IconFont::glyph(name));
    };
    glyph(Part::edit, QStringLiteral("edit"), colours.textSecondary);
    glyph(Part::remove, QStringLiteral("delete"), colours.textSecondary);
    glyph(Part::handle, QStringLiteral("drag_handle"), colours.textSecondary);

    // Total line.
    const int width = card.width() - 2 * kPadding;
    int y = top + 56;
    painter->setFont(pixelFont(base, 13));
    painter->setPen(colours.textSecondary);
    painter->drawText(QRect(left, y, width / 2, 22), Qt::AlignLeft | Qt::AlignVCenter, texts.totalLabel);
    painter->setFont(pixelFont(base, 15, QFont::Bold));
    painter->setPen(texts.targetReached ? AppColors::success : colours.textPrimary);
    painter->drawText(QRect(left + width / 3, y, width - width / 3, 22), Qt::AlignRight | Qt::AlignVCenter, texts.amount);
    y += 30;
    if (texts.progress) {
        const QRectF track(left, y, width, 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.divider);
        painter->drawRoundedRect(track, 3, 3);
        painter->setBrush(texts.targetReached ? AppColors::success : AppColors::primary);
        // progress is used as a fraction of the track: 0.4 of a track 300 wide fills 120 pixels.
        painter->drawRoundedRect(QRectF(left, y, width * *texts.progress, 6), 3, 3);
        // Moves the footer below the bar; these 14 pixels need the taller card from
        // cardHeight(true).
        y += 14;
    }
    painter->setFont(pixelFont(base, 12));
    painter->setPen(colours.textSecondary);
    painter->drawText(QRect(left, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(texts.footer, Qt::ElideRight, width));
    painter->restore();
}

// Chooses the tooltip by the button under the pointer instead of by the index, so one card can
// show three different tips.
bool PaymentMethodCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    QString tip;
    switch (partAt(option.rect, event->pos())) {
        case Part::edit: tip = tr3(QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit")); break;
        case Part::remove: tip = tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")); break;
        case Part::handle: tip = handleHint(); break;
        case Part::none: break;
    }
    // Outside the buttons, a tip left from a neighbouring button is hidden. Returning true also
    // keeps the default tooltip handling out.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

}  // namespace quillet
