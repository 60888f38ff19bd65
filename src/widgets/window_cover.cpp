/*
 * Stretches an overlay across a window and keeps it there by way of the overlay's own event
 * filter.
 */
#include "widgets/window_cover.h"

#include <QEvent>
#include <QWidget>

namespace quillet {

void coverWindow(QWidget* overlay, QWidget* from) {
    QWidget* window = from ? from->window() : nullptr;
    if (window) {
        // setParent hides the widget, so show() has to come after it.
        overlay->setParent(window);
        overlay->setGeometry(window->rect());
        window->installEventFilter(overlay);
    } else {
        overlay->resize(1024, 720);
    }
    overlay->show();
    overlay->raise();
    overlay->setFocus();
}

void followWindowResize(QWidget* overlay, const QWidget* watched, int eventType) {
    if (watched == overlay->parentWidget() && eventType == QEvent::Resize) overlay->setGeometry(overlay->parentWidget()->rect());
}

}  // namespace quillet
