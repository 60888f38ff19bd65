#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// A yes/no question drawn over the window: the title, the message, an
// outlined cancel button and a filled confirm button in `confirmColour`.
// Dismissing it (a click beside it, Escape) answers no. An optional note
// stands under the message in a box tinted with its colour.
class ConfirmOverlay {
public:
    struct Note {
        QString icon;
        QString text;
        QColor colour;
    };
    struct Question {
        QString objectName;
        QString title;
        QString message;
        QString cancelText;
        QString confirmText;
        QColor confirmColour;
        std::optional<Note> note = std::nullopt;
    };
    // True only for the confirm button; false too when there is no window.
    static QCoro::Task<bool> ask(QWidget* context, Question question);
};

}  // namespace quillet
