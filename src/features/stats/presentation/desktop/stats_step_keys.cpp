/*
 * Turns arrow and page keys pressed inside an area into clicks on its two step buttons, through an
 * event filter owned by the area.
 */
#include "features/stats/presentation/desktop/stats_step_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace quillet {

StatsStepKeys::StatsStepKeys(QWidget* area, QAbstractButton* previous, QAbstractButton* next)
    : QObject(area), _previous(previous), _next(next) {
    area->setFocusPolicy(Qt::StrongFocus);
    area->installEventFilter(this);
    // A key event reaches the focused widget first, so the descendants need the filter too; they
    // must exist before this object is built.
    for (QWidget* child : area->findChildren<QWidget*>()) child->installEventFilter(this);
}

QAbstractButton* StatsStepKeys::buttonFor(int key) const {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_PageUp: return _previous;
        case Qt::Key_Right:
        case Qt::Key_PageDown: return _next;
        default: return nullptr;
    }
}

bool StatsStepKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad arrows carry KeypadModifier and still count, while Ctrl+Left passes through
    // untouched.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    QAbstractButton* button = buttonFor(key->key());
    if (!button) return false;
    // A disabled or hidden arrow swallows its key: nothing moves.
    if (button->isEnabled() && button->isVisibleTo(button->window())) button->click();
    return true;
}

}  // namespace quillet
