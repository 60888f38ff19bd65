#pragma once

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// What the ad gate before a report gave.
enum class AdOutcome { skippedUnsupportedPlatform };

QString adOutcomeName(AdOutcome outcome);  // "skippedUnsupportedPlatform"

// The ad shown before an AI report. The desktop has no ads, so the gate
// always lets the report through at once.
class AdServiceReportAdGate {
public:
    QCoro::Task<AdOutcome> present() const;
};

}  // namespace quillet
