#pragma once

class QWidget;

namespace quillet {

class NavigatorKey;

// Where a start-up prompt places its dialog: the root navigator's page
// stack when the key has one, else `listener` itself when it is shown
// inside a navigator, else none (the window is not ready yet).
QWidget* rootDialogContext(const NavigatorKey& key, QWidget* listener);

}  // namespace quillet
