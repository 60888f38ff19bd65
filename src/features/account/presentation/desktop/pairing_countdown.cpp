/*
 * Shows the time left until a fixed moment as a label that a one-second timer redraws. Each redraw
 * works the remainder out again from the clock, so a late tick can't make the display drift.
 */
#include "features/account/presentation/desktop/pairing_countdown.h"

#include "platform/clock/clock.h"
#include "theme/app_colors.h"

#include <algorithm>

namespace quillet {

PairingCountdown::PairingCountdown(const QDateTime& expiresAt, QWidget* parent)
    : QLabel(parent), _expiresAt(expiresAt), _ticker(Clock::current().createTimer(this)) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    connect(_ticker.get(), &Timer::timeout, this, [this] {
        // A countdown taken off screen keeps its timer until it is deleted,
        // but only one on screen redraws.
        if (isVisible()) refresh();
    });
    _ticker->start(1000);
    refresh();
}

PairingCountdown::~PairingCountdown() = default;

int PairingCountdown::remainingSeconds() const {
    const qint64 millis = Clock::current().now().msecsTo(_expiresAt);
    // Division drops the second under way: 4,999 ms gives 4. Clamping in 64 bits before the cast
    // keeps a far date from overflowing int and a past one at 0.
    return static_cast<int>(std::clamp<qint64>(millis / 1000, 0, 9999));
}

QString PairingCountdown::format(int seconds) {
    // The widths are minimums: 75 gives "01:15", 9999 gives "166:39".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void PairingCountdown::refresh() {
    const int seconds = remainingSeconds();
    _colour = seconds >= kWarningSeconds ? AppColors::primary : kWarningColour;
    setText(format(seconds));
    setStyleSheet(QStringLiteral("color: %1;").arg(_colour.name()));
}

}  // namespace quillet
