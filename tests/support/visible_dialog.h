#pragma once

#include "support/await_task.h"

#include <QWidget>

namespace quillet::test {

// The dialog or sheet of that type opened over `parent`, once it is on
// screen; null when none shows up in time.
template <typename Dialog>
Dialog* visibleDialog(QWidget& parent) {
    Dialog* found = nullptr;
    processEventsUntil([&] {
        for (Dialog* dialog : parent.findChildren<Dialog*>())
            if (dialog->isVisible()) found = dialog;
        return found != nullptr;
    });
    return found;
}

}  // namespace quillet::test
