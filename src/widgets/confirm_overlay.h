#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// A yes/no question drawn over the window: the title, the message, an
// outlined cancel button and a filled confirm button in `confirmColour`.
// Dismissing it (a click beside it, Escape) answers no.
class ConfirmOverlay {
public:
    struct Question {
        QString objectName;
        QString title;
        QString message;
        QString cancelText;
        QString confirmText;
        QColor confirmColour;
    };
    // True only for the confirm button; false too when there is no window.
    static QCoro::Task<bool> ask(QWidget* context, Question question);
};

}  // namespace quillet
