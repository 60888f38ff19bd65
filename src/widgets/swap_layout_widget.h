#pragma once

#include <QBoxLayout>
#include <QWidget>

namespace quillet {

// Replaces the body a page shows: the old one (if any) leaves the layout,
// hides at once and goes on the next turn (it may be the sender of the
// click that swaps it); the new one is added with `stretch`.
inline void swapLayoutWidget(QBoxLayout* layout, QWidget*& current, QWidget* next, int stretch = 1) {
    if (current) {
        layout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    layout->addWidget(next, stretch);
}

}  // namespace quillet
