#pragma once

class QWidget;

namespace quillet {

// Lays `overlay` over the whole window of `from` as a child that follows the
// window's size (the overlay filters the window's resize events: its
// eventFilter calls `followWindowResize`), raises it and gives it the focus.
// Without a window it opens at 1024 by 720 on its own.
void coverWindow(QWidget* overlay, QWidget* from);
// For the overlay's eventFilter: keeps it over its parent's whole area.
void followWindowResize(QWidget* overlay, const QWidget* watched, int eventType);

}  // namespace quillet
