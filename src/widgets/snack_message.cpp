/*
 * Keeps one message label per area, found again by its object name among the area's direct
 * children. Showing a text sizes, places and raises the label and starts a timer to hide it, while
 * an event filter on the area puts it back in place after a resize.
 */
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

SnackMessage* SnackMessage::of(QWidget* area) {
    if (auto* existing = area->findChild<SnackMessage*>(QStringLiteral("snack_message"), Qt::FindDirectChildrenOnly))
        return existing;
    return new SnackMessage(area);
}

void SnackMessage::showMessage(const QString& text, int durationMs) {
    const bool dark = AppColors::of(parentWidget()).isDark;
    showMessage(text, durationMs, dark ? QColor(0x424242) : QColor(0x111817));
}

void SnackMessage::showMessage(const QString& text, int durationMs, const QColor& background) {
    setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 10px 18px;")
                      .arg(background.name()));
    setText(text);
    // The size comes first, since place() centres by the label's current width and height.
    adjustSize();
    place();
    show();
    raise();
    // A timer hides the label only if no later message came. With 4000 ms messages at 0 and 3000,
    // the first timer holds 1 while the counter is 2, so the second text stays until 7000.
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
