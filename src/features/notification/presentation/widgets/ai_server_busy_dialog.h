#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// "The AI server is recovering": only its two buttons close it.
class AiServerBusyDialog {
public:
    // True for "Retry", false for "Proceed anyway".
    static QCoro::Task<bool> show(QWidget* context);
};

}  // namespace quillet
