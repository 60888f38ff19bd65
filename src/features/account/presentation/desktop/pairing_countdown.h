#pragma once

#include <QDateTime>
#include <QLabel>

#include <memory>

namespace quillet {

class Timer;

// The time left on a pairing code, "04:59", redrawn every second on the
// product clock. It only informs: the session view model ends the wait.
class PairingCountdown : public QLabel {
public:
    explicit PairingCountdown(const QDateTime& expiresAt, QWidget* parent = nullptr);
    ~PairingCountdown() override;

    // Whole seconds left, clamped to 0..9999.
    int remainingSeconds() const;
    // "mm:ss", each part at least two digits.
    static QString format(int seconds);
    // Below this many seconds the countdown turns red.
    static constexpr int kWarningSeconds = 30;
    static inline const QColor kWarningColour{0xEF, 0x44, 0x44};

    // The colour the text is drawn in now.
    const QColor& textColour() const { return _colour; }

private:
    void refresh();

    QDateTime _expiresAt;
    std::unique_ptr<Timer> _ticker;
    QColor _colour;
};

}  // namespace quillet
