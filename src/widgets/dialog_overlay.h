#pragma once

#include "widgets/scrim_overlay.h"

namespace quillet {

// A dialog drawn over the window as a card on a dimmed layer. When it is
// dismissible, a click beside the card and Escape close it; otherwise only
// its own buttons do (Escape is still taken, so it never reaches the page
// below). Await `untilDestroyed` for its end.
class DialogOverlay : public ScrimOverlay {
public:
    DialogOverlay(QWidget* parent, const QString& objectName, bool dismissible = true);

    // Hidden at once and gone on the next turn, so a button may close it
    // from inside its own click.
    void closeOverlay();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _dismissible;
};

}  // namespace quillet
