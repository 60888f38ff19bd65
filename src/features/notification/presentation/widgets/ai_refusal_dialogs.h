#pragma once

#include "platform/state/provider.h"
#include "services/api_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// The two dialogs that tell why the AI service refused a request: its server
// is busy, or the user's allowance of analyses is used up. Screens reach them
// through this interface, so a fuller version (or a test's recorder) can
// take their place without touching the callers.
class AiRefusalDialogs {
public:
    virtual ~AiRefusalDialogs() = default;
    // True for "Retry", false for "Proceed anyway".
    virtual QCoro::Task<bool> showServerBusy(QWidget* context);
    // Completes when the dialog has closed.
    virtual QCoro::Task<void> showRateLimit(QWidget* context, RateLimitExceededInfo info, QString source);
};

inline const Provider<AiRefusalDialogs> aiRefusalDialogsProvider{
    [](Ref&) { return std::make_shared<AiRefusalDialogs>(); }, QStringLiteral("aiRefusalDialogsProvider")};

}  // namespace quillet
