/*
 * Paints the cells of a category picker and builds a list of them from categories. Both kinds of
 * cell share one class: the look chosen at construction decides the colours and the glyph, and the
 * selected flag changes the colours of a category cell. Label font, free width and elision each
 * have one helper, which painting uses too, so shownLabel matches what is drawn. A click goes
 * through the clicked signal to the stored callback and leaves the selected flag alone until the
 * caller sets it.
 */
#include "widgets/category_select_button.h"

#include "l10n/app_language.h"
#include "models/category.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"

#include <QPainter>

namespace quillet {

namespace {
constexpr qreal kGlyphGap = 6;
constexpr qreal kHorizontalPadding = 8;

QColor addCellTint() {
    QColor tint = AppColors::primary;
    tint.setAlpha(0x1A);  // 10 %: the teal reads on light and dark surfaces
    return tint;
}
}  // namespace

CategorySelectButton::CategorySelectButton(const QString& label, std::optional<QString> iconName, bool isSelected,
                                           std::function<void()> onTap, QWidget* parent)
    : CategorySelectButton(Look::category, label, std::move(iconName), std::move(onTap), parent) {
    // A delegating constructor cannot initialise members as well, so the flag is set here; nothing
    // has been painted yet, so no update is needed.
    _selected = isSelected;
}

CategorySelectButton::CategorySelectButton(Look look, const QString& label, std::optional<QString> iconName,
                                           std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), _look(look), _iconName(std::move(iconName)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("category_select_button"));
    setText(label);
    setAccessibleName(label);
    setToolTip(label);  // the full name when the cell cuts it
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont labelFont = font();
    labelFont.setPixelSize(13);
    setFont(labelFont);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) _onTap();
    });
}

void CategorySelectButton::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    update();
}

QColor CategorySelectButton::fillColour() const {
    // The add look is tested first, so its colours do not depend on the selected flag.
    if (_look == Look::add) return addCellTint();
    return _selected ? AppColors::primary : AppColors::of(this).divider;
}

QColor CategorySelectButton::labelColour() const {
    if (_look == Look::add) return AppColors::primary;
    return _selected ? QColor(Qt::white) : AppColors::of(this).textPrimary;
}

QSize CategorySelectButton::sizeHint() const { return QSize(115, 50); }

// An icon name that is present but empty still counts as a glyph and takes up its room.
bool CategorySelectButton::hasGlyph() const { return _look == Look::add || _iconName.has_value(); }

QFont CategorySelectButton::labelFont() const {
    QFont labelFont = font();
    // The selected label is heavier and so can be wider, which means that selecting a cell may
    // change where its label is cut.
    labelFont.setWeight(_selected ? QFont::DemiBold : QFont::Medium);
    return labelFont;
}

qreal CategorySelectButton::labelRoom() const {
    // A cell 115 wide leaves 115 - 16 - 26 = 73 for the label with a glyph and 99 without; a very
    // narrow cell gives 0 rather than a negative width.
    return std::max<qreal>(0, width() - 2 * kHorizontalPadding - (hasGlyph() ? kGlyphSize + kGlyphGap : 0));
}

QString CategorySelectButton::shownLabel() const {
    return QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, labelRoom());
}

void CategorySelectButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour());
    painter.drawRoundedRect(cell, kCornerRadius, kCornerRadius);
    // Clicking focuses a cell too, so focus alone would put the ring on a clicked cell.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // The focus ring, once the keyboard moves the focus: the darker
        // teal, inside the cell.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppColors::primaryDark, 2));
        painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
    }
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        // A translucent black over the finished fill darkens a pressed cell whatever its colour.
        painter.setBrush(QColor(0, 0, 0, 0x14));
        painter.drawRoundedRect(cell, kCornerRadius, kCornerRadius);
    }

    // Glyph and label are centred together as one run.
    const QString label = shownLabel();
    const qreal glyphWidth = hasGlyph() ? kGlyphSize : 0;
    const qreal gap = hasGlyph() ? kGlyphGap : 0;
    const qreal textWidth = std::min<qreal>(QFontMetricsF(labelFont()).horizontalAdvance(label), labelRoom());
    // With a width of 115, a glyph and text 40 wide, the run is 66, so the glyph starts at 24.5
    // and the label at 50.5.
    const qreal contentLeft = (width() - (glyphWidth + gap + textWidth)) / 2;
    const QRectF content(contentLeft, 0, glyphWidth + gap + textWidth, height());
    if (glyphWidth > 0) {
        const QRectF glyphArea(content.left(), content.top(), glyphWidth, content.height());
        if (_look == Look::add) {
            painter.setPen(AppColors::primary);
            painter.setFont(IconFont::font(kGlyphSize));
            painter.drawText(glyphArea, Qt::AlignCenter, IconFont::glyph(QStringLiteral("add")));
        } else {
            CategoryIcon::paintGlyph(painter, glyphArea, _iconName, kGlyphSize);
        }
    }
    painter.setFont(labelFont());
    painter.setPen(labelColour());
    const qreal textLeft = content.left() + glyphWidth + gap;
    painter.drawText(QRectF(textLeft, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

CategoryAddSelectButton::CategoryAddSelectButton(std::function<void()> onTap, QWidget* parent)
    : CategorySelectButton(Look::add, tr3(QStringLiteral("추가"), QStringLiteral("追加"), QStringLiteral("Add")),
                           std::nullopt, std::move(onTap), parent) {
    setObjectName(QStringLiteral("category_add_select_button"));
}

QList<QWidget*> categorySelectCells(const std::vector<Category>& categories, const QString& selectedId,
                                    const std::function<void(const Category&)>& onSelect,
                                    const std::function<void()>& onAdd) {
    QList<QWidget*> cells;
    cells.reserve(static_cast<qsizetype>(categories.size()) + 1);
    for (const Category& category : categories) {
        // An empty emoji becomes no icon at all, so that the label gets the glyph's room.
        const std::optional<QString> iconName =
            category.emoji.isEmpty() ? std::nullopt : std::optional<QString>(category.emoji);
        // The cell is made without a parent, so whoever receives the list has to adopt it. The
        // callback and the category are copied into the handler because the cell outlives this
        // call and the arguments may not.
        auto* cell = new CategorySelectButton(category.name, iconName, category.id == selectedId,
                                              [onSelect, category] {
                                                  if (onSelect) onSelect(category);
                                              });
        cell->setObjectName(QStringLiteral("category_cell_") + category.id);
        cells << cell;
    }
    if (onAdd) {
        auto* add = new CategoryAddSelectButton(onAdd);
        add->setObjectName(QStringLiteral("category_add_cell"));
        cells << add;
    }
    return cells;
}

}  // namespace quillet
