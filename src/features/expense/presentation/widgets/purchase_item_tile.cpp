/*
 * Builds one row of the purchase item list as a snapshot: the constructor copies the item's text
 * into labels and fixes whether the row is the edited one, so a changed item needs a new tile.
 * Mouse entry and exit set one hover flag, and updateDeleteButton turns that flag and the edited
 * state into the look of the delete button. Taps leave through the callbacks given at
 * construction; the tile changes no item itself.
 */
#include "features/expense/presentation/widgets/purchase_item_tile.h"

#include "features/expense/presentation/purchase_item_editing.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace quillet {

PurchaseItemTile::PurchaseItemTile(const PurchaseItem& item, int index, bool isEdited, bool isDesktop, std::function<void()> onTap,
                                   std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), _isEdited(isEdited), _isDesktop(isDesktop), _divider(index > 0), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("purchase_item_tile_") + QString::number(index));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const AppColors& colours = AppColors::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    auto* name = new QLabel(this);
    // Shows the name as typed: HTML tags in it appear as text instead of being rendered.
    name->setTextFormat(Qt::PlainText);
    name->setText(name->fontMetrics().elidedText(item.name, Qt::ElideRight, 220));
    name->setToolTip(item.name);
    if (isEdited) {
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
    }
    auto* quantity = new QLabel(QStringLiteral("x") + QString::number(item.quantity), this);
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    auto* total = new QLabel(purchase_items::formatAmount(item.totalPrice), this);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch factors share the labels' room as 3:1:2, so 300 pixels give about 150, 50 and
    // 100 where the size hints allow. The button or chevron has no factor and takes its own width.
    row->addWidget(name, 3);
    row->addWidget(quantity, 1);
    row->addWidget(total, 2);
    if (isDesktop) {
        _delete = new QToolButton(this);
        _delete->setObjectName(QStringLiteral("purchase_item_delete_") + QString::number(index));
        _delete->setAutoRaise(true);
        _delete->setIcon(IconFont::icon(QStringLiteral("close"), colours.textSecondary, 16));
        _delete->setToolTip(tr3(QStringLiteral("항목 삭제"), QStringLiteral("品目削除"), QStringLiteral("Delete item")));
        auto* fade = new QGraphicsOpacityEffect(_delete);
        // The button owns the effect from here on. It must be set before updateDeleteButton runs,
        // which reads it back through graphicsEffect().
        _delete->setGraphicsEffect(fade);
        connect(_delete, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] {
            if (onDelete) onDelete();
        });
        row->addWidget(_delete);
        updateDeleteButton();
    } else {
        auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), this);
        chevron->setFont(IconFont::font(18));
        chevron->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textHint.name()));
        row->addWidget(chevron);
    }
}

bool PurchaseItemTile::deleteButtonActive() const { return _delete && (_hovered || _isEdited); }

void PurchaseItemTile::updateDeleteButton() {
    if (!_delete) return;
    // Invisible and inert, but keeping its room so the row does not jump.
    const bool active = deleteButtonActive();
    _delete->setEnabled(active);
    static_cast<QGraphicsOpacityEffect*>(_delete->graphicsEffect())->setOpacity(active ? 1.0 : 0.0);
}

void PurchaseItemTile::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovered = true;
    updateDeleteButton();
}

// Moving onto a child widget of the row does not send this event, so the delete button stays
// active while the mouse is on it.
void PurchaseItemTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovered = false;
    updateDeleteButton();
}

void PurchaseItemTile::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of the button outside the row cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void PurchaseItemTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppColors& colours = AppColors::of(this);
    if (_isEdited) painter.fillRect(rect(), QColor(0x00, 0xB4, 0xB4, 20));
    // Drawn after the tint so that it stays visible. Index 0 has no line, so lines appear only
    // between rows.
    if (_divider) painter.fillRect(QRect(0, 0, width(), 1), colours.divider);
}

}  // namespace quillet
