#pragma once

#include "services/api_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// The daily or monthly allowance of AI analyses is used up: which one, the
// two limits and when the allowance resets. Logs when it is shown and when
// its button closes it.
class RateLimitDialog {
public:
    static QString limitType(const RateLimitExceededInfo& info) {
        return info.isDailyExceeded ? QStringLiteral("daily") : QStringLiteral("monthly");
    }
    // Completes when the dialog has closed.
    static QCoro::Task<void> show(QWidget* context, RateLimitExceededInfo info, QString source);
};

}  // namespace quillet
