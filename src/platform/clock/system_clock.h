/*
 * Declares the clock that reads the machine's time and makes its real timers.
 */
#pragma once

#include "platform/clock/clock.h"

namespace quillet {

class SystemClock final : public Clock {
public:
    qint64 nowMicrosecondsSinceEpoch() const override;
    std::unique_ptr<Timer> createTimer(QObject* parent = nullptr) override;
};

}  // namespace quillet
