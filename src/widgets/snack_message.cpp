#include "widgets/snack_message.h"

#include "platform/clock/clock.h"
#include "theme/app_colors.h"

#include <QEvent>

namespace quillet {

SnackMessage::SnackMessage(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("snack_message"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    parent->installEventFilter(this);
}

void SnackMessage::showMessage(const QString& text, int durationMs) {
    const bool dark = AppColors::of(parentWidget()).isDark;
    setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 10px 18px;")
                      .arg(dark ? QStringLiteral("#424242") : QStringLiteral("#111817")));
    setText(text);
    adjustSize();
    place();
    show();
    raise();
    const int generation = ++_generation;
    singleShot(durationMs, this, [this, generation] {
        if (generation == _generation) hide();
    });
}

bool SnackMessage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

void SnackMessage::place() {
    const QWidget* area = parentWidget();
    move((area->width() - width()) / 2, area->height() - height() - 24);
}

}  // namespace quillet
