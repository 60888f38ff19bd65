#include "widgets/dialog_overlay.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace quillet {

DialogOverlay::DialogOverlay(QWidget* parent, const QString& objectName, bool dismissible)
    : ScrimOverlay(parent, 0.45), _dismissible(dismissible) {
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    if (dismissible) onDismiss = [this] { closeOverlay(); };
}

void DialogOverlay::closeOverlay() {
    hide();
    // Deleted from an event of the application object, not one of its own:
    // an object may not delete itself inside its own event. deleteLater()
    // would wait for a return to the event loop, which a nested
    // processEvents() never makes.
    QPointer<DialogOverlay> self(this);
    QTimer::singleShot(0, QCoreApplication::instance(), [self] { delete self.data(); });
}

void DialogOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (_dismissible) closeOverlay();
        event->accept();
        return;
    }
    ScrimOverlay::keyPressEvent(event);
}

}  // namespace quillet
