/*
 * Draws all icon choices in a single widget and works out the clicked one from the mouse position,
 * with no child widget per icon. Painting and hit testing both divide the width into five equal
 * slots and use the same row height, so they have to change together. A click ends in choose,
 * which marks the icon, schedules a repaint and then calls onChoose.
 */
#include "features/category/presentation/desktop/category_icon_choice_grid.h"

#include "theme/app_colors.h"
#include "widgets/category_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace quillet {

namespace {
constexpr int kColumns = 5;
constexpr int kCell = 48;
constexpr int kRowHeight = kCell + 24;  // the cell and its caption
}  // namespace

// The order here is the order on screen, and the position is the index into this list. The length
// is part of the type, so adding an entry means changing the 25 in the declaration as well.
const std::array<CategoryIconChoiceGrid::Choice, 25>& CategoryIconChoiceGrid::choices() {
    static const std::array<Choice, 25> list{{
        {"restaurant", "식비"},       {"local_cafe", "카페"},     {"directions_car", "교통"},
        {"shopping_bag", "쇼핑"},     {"groups", "모임비"},       {"fitness_center", "운동"},
        {"liquor", "유흥"},           {"shopping_cart", "생활용품"}, {"home", "주거"},
        {"medical_services", "의료"}, {"card_giftcard", "경조사"}, {"savings", "저축"},
        {"content_cut", "미용"},      {"school", "교육"},         {"checkroom", "패션"},
        {"receipt_long", "공과금"},   {"phone_iphone", "통신"},   {"palette", "여가/취미"},
        {"security", "보험"},         {"pets", "반려동물"},       {"flight", "여행"},
        {"theater_comedy", "문화"},   {"autorenew", "구독"},      {"child_care", "육아"},
        {"more_horiz", "기타"},
    }};
    return list;
}

CategoryIconChoiceGrid::CategoryIconChoiceGrid(const QString& selected, QWidget* parent)
    : QWidget(parent), _selected(selected) {
    setObjectName(QStringLiteral("category_icon_grid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

// Does not call onChoose, so code can set the selection without side effects. An icon that is not
// in the list leaves every cell unmarked.
void CategoryIconChoiceGrid::setSelected(const QString& icon) {
    _selected = icon;
    update();
}

QSize CategoryIconChoiceGrid::sizeHint() const { return {5 * 64, heightForWidth(5 * 64)}; }

int CategoryIconChoiceGrid::heightForWidth(int) const {
    // Rounds up so that a partly filled row gets its full height: 25 choices give 29 / 5 = 5 rows,
    // 26 would give 6.
    const int rows = (int(choices().size()) + kColumns - 1) / kColumns;
    return rows * kRowHeight;
}

QRect CategoryIconChoiceGrid::cellRect(int position) const {
    const int column = position % kColumns;
    const int row = position / kColumns;
    const int slot = width() / kColumns;
    // Centres the cell in its slot. At a width of 320 a slot is 64 wide, so position 7 is column
    // 2, row 1 and starts at x = 128 + 8 = 136, y = 72.
    return {column * slot + (slot - kCell) / 2, row * kRowHeight, kCell, kCell};
}

void CategoryIconChoiceGrid::choose(int position) {
    // A click below the last row gives a position past the end, which is ignored here.
    if (position < 0 || position >= int(choices().size())) return;
    const Choice& choice = choices()[position];
    // Selected before the callback runs, so a handler that asks for the selection gets the new
    // icon.
    setSelected(QString::fromLatin1(choice.icon));
    if (onChoose) onChoose(QString::fromLatin1(choice.icon), QString::fromUtf8(choice.caption));
}

void CategoryIconChoiceGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // At least 1, since a width below 5 would otherwise lead to a division by zero.
    const int slot = std::max(1, width() / kColumns);
    const int column = point.x() / slot;
    const int row = point.y() / kRowHeight;
    // The division can leave a few pixels at the right edge. At a width of 323, x = 321 gives
    // column 5, which without this check would choose the first icon of the next row.
    if (column < kColumns) choose(row * kColumns + column);
}

void CategoryIconChoiceGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    QColor container = AppColors::primary;
    container.setAlpha(colours.isDark ? 0x4D : 0x26);
    QFont caption = font();
    caption.setPixelSize(11);
    painter.setFont(caption);
    const int slot = width() / kColumns;
    for (int i = 0; i < int(choices().size()); ++i) {
        const QString icon = QString::fromLatin1(choices()[i].icon);
        const bool chosen = icon == _selected;
        // One pixel smaller on each side, so the border, 2 wide and centred on the outline, stays
        // within the 48 pixel cell.
        const QRectF cell = QRectF(cellRect(i)).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(cell, 12, 12);
        painter.fillPath(shape, chosen ? container : colours.surfaceMuted);
        if (chosen) painter.strokePath(shape, QPen(AppColors::primary, 2));
        CategoryIcon::paintGlyph(painter, cell, icon, 22);
        painter.setPen(chosen ? AppColors::primary : colours.textSecondary);
        // The caption starts 2 below the full cell and is 18 high, which ends at 68 of the row's
        // 72. It may use the whole slot less 2 on each side, and longer text ends in an ellipsis.
        const QRect text(int(i % kColumns) * slot + 2, int(cell.bottom()) + 3, slot - 4, 18);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(QString::fromUtf8(choices()[i].caption), Qt::ElideRight,
                                                          text.width()));
    }
}

}  // namespace quillet
