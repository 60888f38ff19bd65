/*
 * Paints the list's rows by hand, with no widget per row, and maps mouse positions back to the
 * parts it painted. The rectangles of tick box, edit and delete come from shared functions used by
 * paint, editorEvent and helpEvent, so a part that is moved there moves for drawing, clicks and
 * tooltips alike. Content is read straight from the BatchQueueListModel through rowAt, while the
 * roles serve for the header test and the item id. A left click ends in one callback, run after
 * the event; the context menu is called during the event. Apart from the callbacks the delegate
 * holds no state.
 */
#include "features/batch/presentation/desktop/batch_queue_row_delegate.h"

#include "features/batch/presentation/batch_queue_day_groups.h"
#include "features/batch/presentation/batch_queue_texts.h"
#include "features/batch/presentation/desktop/batch_queue_list_model.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quillet {

namespace {

// Null when the index belongs to another kind of model, such as a proxy placed in between. paint
// then draws nothing and clicks are left unhandled.
const BatchQueueListModel* modelOf(const QModelIndex& index) {
    return qobject_cast<const BatchQueueListModel*>(index.model());
}

// The card stands 4 in from the sides and 3 from top and bottom, so two neighbouring cards have a
// gap of 6 and a row of 64 holds a card 58 high.
QRect cardRect(const QRect& row) { return row.adjusted(4, 3, -4, -3); }

// Leaves the icon font and its colour set on the painter, so the caller must set font and pen
// again before it draws text.
void drawGlyph(QPainter& painter, const QRect& rect, const QString& name, const QColor& colour, int size) {
    painter.setFont(IconFont::font(size));
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, IconFont::glyph(name));
}

struct StatusLook {
    QString icon;
    QColor colour;
};

// The same icons as the status chip of the preview pane, so that both show one item alike; a new
// status needs a case in both places.
StatusLook statusLook(BatchImageStatus status) {
    switch (status) {
        case BatchImageStatus::pending: return {QStringLiteral("hourglass_empty"), QColor(0x9E, 0x9E, 0x9E)};
        case BatchImageStatus::analyzing: return {QStringLiteral("autorenew"), QColor(0x3B, 0x82, 0xF6)};
        case BatchImageStatus::completed: return {QStringLiteral("check_circle"), AppColors::success};
        case BatchImageStatus::failed: return {QStringLiteral("error"), AppColors::danger};
    }
    return {};
}

}  // namespace

// A callback may be left empty: editorEvent tests each before it is called.
BatchQueueRowDelegate::BatchQueueRowDelegate(Actions actions, QObject* parent)
    : QStyledItemDelegate(parent), _actions(std::move(actions)) {}

// For a row 400 wide and 64 high at the origin, the card runs from 4 to 395 and from 3 to 60, its
// middle is at 31, and the box is 20 x 20 at (16, 21).
QRect BatchQueueRowDelegate::checkRect(const QRect& row) {
    const QRect card = cardRect(row);
    return QRect(card.left() + 12, card.center().y() - 10, 20, 20);
}

// Measured from the card's right edge, so it follows the list's width. In the row 400 wide it is
// 32 x 32 at (355, 15).
QRect BatchQueueRowDelegate::deleteRect(const QRect& row) {
    const QRect card = cardRect(row);
    return QRect(card.right() - 40, card.center().y() - 16, 32, 32);
}

// A shift of 36 is the button's width of 32 and a gap of 4, which gives x = 319 in the same row.
// The rectangle exists for each row, so callers must test the status themselves.
QRect BatchQueueRowDelegate::editRect(const QRect& row) { return deleteRect(row).translated(-36, 0); }

// A header that isn't the first row is 36 + 12 = 48 high, the extra 12 setting it apart from the
// day above; the first one is 36.
QSize BatchQueueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(BatchQueueListModel::IsHeaderRole).toBool();
    const bool first = index.row() == 0;
    return QSize(option.rect.width(), header ? kHeaderHeight + (first ? 0 : 12) : kItemHeight);
}

// Later parts are painted over earlier ones, so the card has to come first. Both ways out after
// the save, for headers and for items, need their own restore.
void BatchQueueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const BatchQueueListModel* model = modelOf(index);
    if (!model) return;
    const BatchQueueListModel::Row& row = model->rowAt(index.row());
    const AppColors& colours = AppColors::of(qobject_cast<const QWidget*>(option.widget));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;

    if (row.isHeader) {
        // Keeps the text in the lower 36 of the row: a header 48 high starts it 12 down, the first
        // header at 0. The extra space thus lies above the day.
        const QRect text = option.rect.adjusted(8, option.rect.height() - kHeaderHeight, -8, 0);
        font.setBold(true);
        font.setPixelSize(14);
        painter->setFont(font);
        painter->setPen(colours.textPrimary);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.headerText);
        // Measured while the bold font is still set on the painter. After the change to the
        // smaller font the width would come out wrong and the count would be misplaced.
        const int width = painter->fontMetrics().horizontalAdvance(row.headerText);
        font.setBold(false);
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(colours.textSecondary);
        painter->drawText(text.adjusted(width + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          batch_queue_text::groupCount(row.headerCount));
        painter->restore();
        return;
    }

    const BatchImageItem& item = row.item;
    const bool selected = model->isSelected(item.id);
    const bool previewed = model->isPreviewed(item.id);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QRect card = cardRect(option.rect);
    // The fill shows preview and hover, with preview winning. Selection shows in the border and
    // the tick box instead, so a row that is both selected and previewed can show both.
    QColor fill = colours.surface;
    if (previewed) fill = QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 28);
    else if (hovered) fill = colours.surfaceMuted;
    QColor border = selected ? AppColors::primary : colours.border;
    if (previewed && !selected) border = QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 90);
    painter->setPen(QPen(border, selected ? 1.5 : 1.0));
    painter->setBrush(fill);
    // The half pixel inset puts the smoothed border on pixel centres, which keeps a line of width
    // 1 sharp and inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    // Tick box.
    const QRect check = checkRect(option.rect);
    painter->setPen(QPen(selected ? AppColors::primary : colours.borderStrong, 1.5));
    painter->setBrush(selected ? AppColors::primary : Qt::transparent);
    painter->drawRoundedRect(QRectF(check).adjusted(1, 1, -1, -1), 4, 4);
    if (selected) drawGlyph(*painter, check, QStringLiteral("check"), Qt::white, 16);

    // Status.
    const StatusLook look = statusLook(item.status);
    const QRect status(check.right() + 10, card.center().y() - 12, 24, 24);
    drawGlyph(*painter, status, look.icon, look.colour, 20);

    // Text column.
    const bool editable = item.status == BatchImageStatus::completed;
    // Only completed rows have an edit button, so the text of the others may run 36 further. In
    // the row 400 wide it ends at 319 - 8 = 311 with the button and at 355 - 8 = 347 without.
    const int textRight = (editable ? editRect(option.rect) : deleteRect(option.rect)).left() - 8;
    // In that row the status icon ends at 68, so the text starts at 78 and is 311 - 68 - 10 = 233
    // wide and 42 high. The lower bound of 0 keeps a very narrow list from giving a negative
    // width.
    const QRect text(status.right() + 10, card.top() + 8, std::max(0, textRight - status.right() - 10), card.height() - 16);
    font.setPixelSize(14);
    if (item.status == BatchImageStatus::completed && item.parsedData) {
        const ParsedExpenseData& parsed = *item.parsedData;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(colours.textPrimary);
        const QString store = parsed.store.isEmpty() ? batch_queue_text::noStoreName.current() : parsed.store;
        // Holds back 40 for the badge with the number of merged captures, whether or not the row
        // has one: a column of 233 leaves the name 193.
        QString shown = painter->fontMetrics().elidedText(store, Qt::ElideRight, text.width() - 40);
        const QRect firstLine(text.left(), text.top(), text.width(), text.height() / 2);
        painter->drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (!item.linkedSources.isEmpty()) {
            // The badge follows the name as shortened, so it must be measured before the smaller
            // font is set; the badge's own width is measured after.
            const int x = text.left() + painter->fontMetrics().horizontalAdvance(shown) + 6;
            const QString badge = QStringLiteral("+") + QString::number(item.linkedSources.size());
            QFont small = font;
            small.setPixelSize(11);
            painter->setFont(small);
            const QRect badgeRect(x, firstLine.center().y() - 8, painter->fontMetrics().horizontalAdvance(badge) + 10, 16);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 40));
            painter->drawRoundedRect(badgeRect, 8, 8);
            painter->setPen(AppColors::primaryDark);
            painter->drawText(badgeRect, Qt::AlignCenter, badge);
        }
        // The badge used a copy of the font, so this one still has the weight of the store name
        // and has to be put back for the second line.
        font.setWeight(QFont::Normal);
        font.setPixelSize(13);
        painter->setFont(font);
        const QRect secondLine(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
        const QString amount = BatchQueueDayGroups::rowAmount(parsed.amount, model->currencySymbol());
        painter->setPen(AppColors::primary);
        painter->drawText(secondLine, Qt::AlignLeft | Qt::AlignVCenter, amount);
        if (!parsed.category.isEmpty()) {
            painter->setPen(colours.textSecondary);
            painter->drawText(secondLine.adjusted(painter->fontMetrics().horizontalAdvance(amount) + 10, 0, 0, 0),
                              Qt::AlignLeft | Qt::AlignVCenter, parsed.category);
        }
    } else if (item.status == BatchImageStatus::failed) {
        painter->setFont(font);
        painter->setPen(QColor(0xB9, 0x1C, 0x1C));
        // A missing message and an empty one count the same: the failure text then has the full
        // height and stands centred, instead of sharing it with a second line.
        const bool withMessage = item.errorMessage && !item.errorMessage->isEmpty();
        const QRect firstLine = withMessage ? QRect(text.left(), text.top(), text.width(), text.height() / 2) : text;
        painter->drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter, batch_queue_text::rowFailed.current());
        if (withMessage) {
            font.setPixelSize(12);
            painter->setFont(font);
            painter->setPen(colours.textSecondary);
            painter->drawText(QRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(*item.errorMessage, Qt::ElideRight, text.width()));
        }
    } else {
        painter->setFont(font);
        painter->setPen(colours.textSecondary);
        // Takes what the branches above leave over; anything but analyzing reads as waiting.
        const Texts3& words = item.status == BatchImageStatus::analyzing ? batch_queue_text::rowAnalyzing : batch_queue_text::rowWaiting;
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, words.current());
    }

    // Drawn under the same condition that editorEvent and helpEvent test, so a button that isn't
    // visible takes no click and shows no tooltip.
    if (editable) drawGlyph(*painter, editRect(option.rect), QStringLiteral("edit"), colours.textSecondary, 20);
    drawGlyph(*painter, deleteRect(option.rect), QStringLiteral("delete_outline"), AppColors::danger, 20);
    painter->restore();
}

// The view passes the events of a row through here, and true tells it that the event is dealt
// with. The right button acts on press and the left on release; headers react to neither.
bool BatchQueueRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (index.data(BatchQueueListModel::IsHeaderRole).toBool()) return false;
    const QString id = index.data(BatchQueueListModel::ItemIdRole).toString();
    const BatchQueueListModel* model = modelOf(index);
    if (!model) return false;
    const bool editable = model->rowAt(index.row()).item.status == BatchImageStatus::completed;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Called directly, unlike the left click's actions, so the receiver must not block or
        // rebuild the model during the call.
        if (mouse->button() == Qt::RightButton) {
            if (_actions.contextMenu) _actions.contextMenu(id, mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    // Actions run after this event: they may rebuild the model under the view.
    std::function<void(const QString&)> action = _actions.preview;
    // The tick box takes clicks 6 beyond each edge, a target of 32 x 32 instead of 20 x 20, so a
    // near miss doesn't count as a preview. What hits none of the three parts stays a preview.
    if (checkRect(option.rect).adjusted(-6, -6, 6, 6).contains(at)) action = _actions.toggle;
    else if (deleteRect(option.rect).contains(at)) action = _actions.remove;
    else if (editable && editRect(option.rect).contains(at)) action = _actions.edit;
    // The callback and the id are copied into the call, so it doesn't need the index, which may no
    // longer be valid by then. With the delegate as context, the call is dropped if the delegate
    // is destroyed first.
    if (action) QMetaObject::invokeMethod(this, [action, id] { action(id); }, Qt::QueuedConnection);
    return true;
}

// Gives the two icon buttons their names, tested against the rectangles they are painted in.
// Headers and the rest of an item row go on to the base class.
bool BatchQueueRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (!index.data(BatchQueueListModel::IsHeaderRole).toBool()) {
        const BatchQueueListModel* model = modelOf(index);
        const bool editable = model && model->rowAt(index.row()).item.status == BatchImageStatus::completed;
        if (deleteRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), batch_queue_text::deleteText.current(), view);
            return true;
        }
        if (editable && editRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), batch_queue_text::editText.current(), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace quillet
