#pragma once

#include "models/purchase_item.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace quillet {

// One row of the purchase item editor: name, quantity and total. On the
// desktop its delete button shows (and works) only while the mouse is over
// the row or the row is open in the form.
class PurchaseItemTile : public QWidget {
public:
    PurchaseItemTile(const PurchaseItem& item, int index, bool isEdited, bool isDesktop, std::function<void()> onTap,
                     std::function<void()> onDelete, QWidget* parent = nullptr);

    bool isHovered() const { return _hovered; }
    bool deleteButtonActive() const;
    QToolButton* deleteButton() const { return _delete; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateDeleteButton();

    bool _isEdited;
    bool _isDesktop;
    bool _divider;
    bool _hovered = false;
    std::function<void()> _onTap;
    QToolButton* _delete = nullptr;
};

}  // namespace quillet
