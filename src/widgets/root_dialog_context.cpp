/*
 * Picks the widget a dialog is placed on, asking the key first; callers must be ready for null.
 */
#include "widgets/root_dialog_context.h"

#include "core/router/navigator.h"

#include <QWidget>

namespace quillet {

QWidget* rootDialogContext(const NavigatorKey& key, QWidget* listener) {
    if (Navigator* root = key.currentNavigator()) return root->widget();
    if (listener && Navigator::of(listener)) return listener;
    return nullptr;
}

}  // namespace quillet
