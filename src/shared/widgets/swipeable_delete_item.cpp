/*
 * Lets a row be dragged left to uncover a delete button, then asks before running the callback.
 * `_offset`, the pixels the row is shifted, is the shared state: 0 is closed, actionWidth() fully
 * open. Mouse, resize and setOpen change it and then call layoutContent, which places both widgets
 * by hand as there is no layout. A click on the action closes the row and starts confirmAndDelete,
 * while each show reconnects the row to its scrolling list.
 */
#include "shared/widgets/swipeable_delete_item.h"

#include "base/fire_and_forget.h"
#include "l10n/app_language.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>

namespace quillet {

// Stores finished strings, replacing any set earlier, so a later language change needs another
// call. A custom `_confirmDelete` does not use them.
void SwipeableDeleteItem::useTranslatedConfirmation() {
    _confirmTitle = tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"));
    _confirmMessage = tr3(QStringLiteral("이 항목을 삭제할까요?\n삭제된 항목은 복구할 수 없습니다."),
                          QStringLiteral("この項目を削除しますか？\n削除した項目は元に戻せません。"),
                          QStringLiteral("Delete this item?\nA deleted item can't be restored."));
}

SwipeableDeleteItem::SwipeableDeleteItem(QWidget* child, bool enabled, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), _child(child), _enabled(enabled), _onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("swipeable_delete_item"));
    _action = new QPushButton(this);
    _action->setObjectName(QStringLiteral("swipe_delete_action"));
    _action->setIcon(IconFont::icon(QStringLiteral("delete"), Qt::white, 22));
    _action->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 0; padding: 0; }").arg(AppColors::danger.name()));
    _action->setVisible(false);
    // The row becomes the child's Qt parent and so its owner. The child must not be null.
    _child->setParent(this);
    connect(_action, &QPushButton::clicked, this, [this] {
        // Closes before asking, so the row is shut whatever the answer.
        setOpen(false);
        fireAndForget(confirmAndDelete(), QStringLiteral("SwipeableDeleteItem"));
    });
    setMinimumHeight(child->sizeHint().height());
}

QCoro::Task<> SwipeableDeleteItem::confirmAndDelete() {
    QPointer<SwipeableDeleteItem> self(this);
    // Each await in a statement of its own: g++ 12 miscompiles one inside ?:.
    std::optional<bool> answer;
    if (_confirmDelete) answer = co_await _confirmDelete(this);
    else answer = co_await DeleteConfirmDialog::show(window(), _confirmTitle, _confirmMessage);
    // The row may be destroyed while the question is open, so `self` is tested before any member.
    // Both false and no answer skip the callback.
    if (self && answer == true && _onDelete) _onDelete();
}

void SwipeableDeleteItem::setOpen(bool open) {
    if (!_enabled) return;
    _offset = open ? actionWidth() : 0;
    layoutContent();
}

void SwipeableDeleteItem::mousePressEvent(QMouseEvent* event) {
    if (_enabled && event->button() == Qt::LeftButton) {
        _dragStartX = static_cast<int>(event->position().x());
        // Remembering the offset lets a drag on an open row continue from there instead of jumping
        // to closed.
        _dragStartOffset = _offset;
    }
    QWidget::mousePressEvent(event);
}

void SwipeableDeleteItem::mouseMoveEvent(QMouseEvent* event) {
    if (_dragStartX) {
        // In a row 400 wide the action takes 88: pressing at x 300 and moving to 250 gives 50, and
        // moving to 200 gives 100, clamped to 88.
        _offset = std::clamp(_dragStartOffset + *_dragStartX - static_cast<int>(event->position().x()), 0, actionWidth());
        layoutContent();
    }
    QWidget::mouseMoveEvent(event);
}

void SwipeableDeleteItem::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragStartX) {
        _dragStartX.reset();
        // Past half the action width the row snaps open, otherwise shut: with 88, an offset of 45
        // opens and 44 closes.
        setOpen(_offset > actionWidth() / 2);
    }
    QWidget::mouseReleaseEvent(event);
}

void SwipeableDeleteItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The action width follows the row width, so an open row shrinking from 400 to 300 must go
    // from 88 to 66. A partly dragged row also snaps to fully open.
    if (_offset > 0) _offset = actionWidth();
    layoutContent();
}

void SwipeableDeleteItem::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followEnclosingList();
}

void SwipeableDeleteItem::followEnclosingList() {
    // The nearest scrolling ancestor is the row's list; it may change when
    // the row is moved to another parent, so look again on every show.
    disconnect(_listScrolledVertically);
    // Without dropping the old connections, every show would add another pair, and a former list
    // could still close the row.
    disconnect(_listScrolledHorizontally);
    QAbstractScrollArea* list = nullptr;
    for (QWidget* ancestor = parentWidget(); ancestor && !list; ancestor = ancestor->parentWidget())
        list = qobject_cast<QAbstractScrollArea*>(ancestor);
    if (!list) return;
    const auto close = [this] {
        if (isOpen()) setOpen(false);
    };
    _listScrolledVertically = connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, close);
    _listScrolledHorizontally = connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this, close);
}

void SwipeableDeleteItem::layoutContent() {
    // The action stays in place behind; the row slides over it.
    _action->setGeometry(width() - actionWidth(), 0, actionWidth(), height());
    // Hidden while closed, so the button cannot take clicks or focus.
    _action->setVisible(_enabled && _offset > 0);
    // The child keeps its full width and slides out at the left: at 400 wide and offset 88 it ends
    // at 312, where the action begins.
    _child->setGeometry(-_offset, 0, width(), height());
    _child->raise();
    if (_offset > 0) _action->raise();
}

}  // namespace quillet
