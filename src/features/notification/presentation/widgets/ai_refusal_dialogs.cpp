/*
 * Forwards each refusal to its dialog class and waits for it, handing the busy dialog's answer
 * back to the caller.
 */
#include "features/notification/presentation/widgets/ai_refusal_dialogs.h"

#include "features/notification/presentation/widgets/ai_server_busy_dialog.h"
#include "features/notification/presentation/widgets/rate_limit_dialog.h"

namespace quillet {

QCoro::Task<bool> AiRefusalDialogs::showServerBusy(QWidget* context) {
    const bool retry = co_await AiServerBusyDialog::show(context);
    co_return retry;
}

QCoro::Task<void> AiRefusalDialogs::showRateLimit(QWidget* context, RateLimitExceededInfo info, QString source) {
    // Both info and source are moved on, so neither may be read after this call.
    QCoro::Task<void> shown = RateLimitDialog::show(context, std::move(info), std::move(source));
    co_await std::move(shown);
}

}  // namespace quillet
