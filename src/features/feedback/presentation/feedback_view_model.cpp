/*
 * Runs the feedback form. Draft edits rebuild an editing state; a send goes from validation
 * through the submitting state to submitted or failure, and the outcome is logged after the state
 * is set, provided the view model still exists. The submitting state is also the lock that keeps
 * edits and a second send out while the coroutine waits. The providers at the end build the view
 * model from the use case and the entry attribution of its scope.
 */
#include "features/feedback/presentation/feedback_view_model.h"

#include "base/log.h"
#include "features/feedback/data/feedback_diagnostics.h"
#include "features/feedback/domain/feedback_error_codes.h"
#include "features/feedback/domain/feedback_providers.h"
#include "features/feedback/domain/submit_feedback_use_case.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/device/device_id_service.h"
#include "services/device/platform_info.h"

#include <QLocale>
#include <QPointer>
#include <QSysInfo>

#include <stdexcept>

namespace quillet {

namespace {

FeedbackAttribution analyticsAttribution(const FeedbackEntryAttribution& attribution) {
    return FeedbackAttribution{attribution.source, attribution.sourceSurface, attribution.refContentId, attribution.refSlug,
                               attribution.refKind};
}

}  // namespace

// An empty builder falls back to completeSubmission and a null analytics pointer to the shared
// instance. Analytics is held by reference, so a service passed in must outlive the view model.
FeedbackViewModel::FeedbackViewModel(std::shared_ptr<SubmitFeedbackUseCase> useCase, FeedbackEntryAttribution attribution,
                                     SubmissionBuilder builder, AnalyticsService* analytics, QObject* parent)
    : QObject(parent),
      _useCase(std::move(useCase)),
      _attribution(std::move(attribution)),
      _builder(builder ? std::move(builder) : SubmissionBuilder(&FeedbackViewModel::completeSubmission)),
      _analytics(analytics ? *analytics : AnalyticsService::instance()) {
    _analytics.logFeedbackFormOpened(analyticsAttribution(_attribution));
}

void FeedbackViewModel::setState(FeedbackUiState state) {
    // An intent that changes nothing, such as the same text again in an error-free editing state,
    // emits no signal.
    if (state == _state) return;
    _state = std::move(state);
    emit stateChanged();
}

// The intent is taken by value, so it lives in the coroutine's frame rather than depending on the
// caller's object during the wait for the send.
QCoro::Task<void> FeedbackViewModel::handle(FeedbackIntent intent) {
    if (std::holds_alternative<FeedbackSubmitted>(intent)) {
        co_await submit();
    } else if (std::holds_alternative<FeedbackResetRequested>(intent)) {
        reset();
    } else {
        updateDraft(intent);
    }
}

void FeedbackViewModel::updateDraft(const FeedbackIntent& intent) {
    // Edits that arrive during a send are dropped, so they cannot replace the submitting state
    // while the request is still on its way.
    if (_state.is<FeedbackUiSubmitting>()) return;
    // Every edit starts from the current values without the error code. One more letter typed
    // after a failure gives an editing state with the whole text and no error; an edit after a
    // successful send starts from an empty draft.
    FeedbackUiEditing draft{_state.currentType(), _state.currentMessage(), _state.currentContactEmail(),
                            _state.currentContactConsent(), std::nullopt};
    if (const auto* type = std::get_if<FeedbackTypeChanged>(&intent)) draft.type = type->type;
    if (const auto* message = std::get_if<FeedbackMessageChanged>(&intent)) draft.message = message->message;
    if (const auto* email = std::get_if<FeedbackContactEmailChanged>(&intent)) draft.contactEmail = email->contactEmail;
    if (const auto* consent = std::get_if<FeedbackContactConsentChanged>(&intent)) draft.contactConsent = consent->contactConsent;
    setState(draft);
}

void FeedbackViewModel::reset() { setState(FeedbackUiEditing{}); }

void FeedbackViewModel::logResult(AppFeedbackType type, const QString& message, const QString& contactEmail, bool success,
                                  const std::optional<QString>& errorCode) {
    // Only the trimmed length's bucket and whether an e-mail was given leave here.
    _analytics.logFeedbackSubmitResult(wireValueOf(type), message.trimmed(), !contactEmail.trimmed().isEmpty(), success,
                                       errorCode, analyticsAttribution(_attribution));
}

QCoro::Task<void> FeedbackViewModel::submit() {
    if (_state.is<FeedbackUiSubmitting>()) co_return;
    // Copied before the state is replaced: the later states, the submission and the analytics call
    // are all built from these values, not from whatever the state holds after the waits.
    const AppFeedbackType type = _state.currentType();
    const QString message = _state.currentMessage();
    const QString email = _state.currentContactEmail();
    const bool consent = _state.currentContactConsent();

    if (auto code = SubmitFeedbackUseCase::validate(message, email, consent)) {
        // Nothing has been sent yet, so the form stays in editing, with the draft as typed and the
        // code of the rule it broke.
        setState(FeedbackUiEditing{type, message, email, consent, code});
        logResult(type, message, email, false, code);
        co_return;
    }
    // This must come before the first wait, since the guard at the top only stops a second send
    // once the state says submitting.
    setState(FeedbackUiSubmitting{type, message, email, consent});

    // The view model may be destroyed during a wait. The use case and the builder are copied into
    // the coroutine's frame so they stay usable, and the guarded pointer is tested before a member
    // is touched again.
    QPointer<FeedbackViewModel> alive(this);
    std::shared_ptr<SubmitFeedbackUseCase> useCase = _useCase;
    SubmissionBuilder builder = _builder;
    std::optional<Result<FeedbackSubmissionReceipt>> result;
    bool raised = false;
    try {
        FeedbackSubmission draft;
        draft.type = type;
        // The trimmed text is sent, but the states keep the untrimmed one, so a failure gives the
        // user back exactly what was typed.
        draft.message = message.trimmed();
        draft.contactEmail = SubmitFeedbackUseCase::normalizedEmail(email);
        draft.contactConsent = consent;
        FeedbackSubmission submission = co_await builder(std::move(draft));
        // A form closed while the builder was still waiting sends nothing.
        if (!alive) co_return;
        // A missing use case is thrown into the handler below, so it ends in the same failure
        // state as an error from the builder or the call.
        if (!useCase) throw std::logic_error("no feedback backend");
        result.emplace(co_await useCase->call(std::move(submission)));
    } catch (...) {
        // Only the fact is noted; the exception's text reaches neither the state nor analytics.
        raised = true;
    }
    if (!alive) co_return;
    if (raised || !result) {
        setState(FeedbackUiFailure{type, message, email, consent, feedback_errors::kUnknown});
        logResult(type, message, email, false, feedback_errors::kUnknown);
        co_return;
    }
    if (result->isSuccess()) {
        setState(FeedbackUiSubmitted{result->value()});
        logResult(type, message, email, true, std::nullopt);
        co_return;
    }
    // A message that is not one of the known codes is replaced, so raw error text does not end up
    // in the state or in analytics.
    const QString code = feedback_errors::isKnown(result->message()) ? result->message() : feedback_errors::kUnknown;
    setState(FeedbackUiFailure{type, message, email, consent, code});
    logResult(type, message, email, false, code);
}

// Being static, it uses no view model member and can finish its wait after the form is gone.
QCoro::Task<FeedbackSubmission> FeedbackViewModel::completeSubmission(FeedbackSubmission draft) {
    const PlatformInfo& platform = PlatformInfo::instance();
    draft.deviceId = DeviceIdService::instance().getDeviceId();
    draft.appVersion = platform.appVersionWithBuild();
    draft.osVersion = QSysInfo::productVersion();
    // Turns Qt's form of the name into a language tag, for example "en_US" into "en-US".
    draft.locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    draft.sourceScreen = AnalyticsService::instance().currentScreen();
    draft.diagnostics = FeedbackDiagnostics::sanitize(co_await FeedbackDiagnostics::collect());
    co_return draft;
}

const ValueProvider<FeedbackEntryAttribution> feedbackEntryAttributionProvider{
    [](Ref&) { return FeedbackEntryAttribution{}; }, QStringLiteral("feedbackEntryAttributionProvider"), /*autoDispose=*/true};

std::shared_ptr<FeedbackViewModel> makeFeedbackViewModel(Ref& ref) {
    // A container without a backend client (a screen test of another page)
    // still opens the form; a send there fails as "unknown".
    std::shared_ptr<SubmitFeedbackUseCase> useCase;
    try {
        useCase = ref.watch(submitFeedbackUseCaseProvider);
    } catch (const std::exception& error) {
        log::warning(u"Feedback", QStringLiteral("no backend for sending: ") + messageOf(error));
    }
    // The builder and the analytics service are left at their defaults, so this view model uses
    // completeSubmission and the shared instance.
    return std::make_shared<FeedbackViewModel>(std::move(useCase), ref.watch(feedbackEntryAttributionProvider));
}

const AutoDisposeProvider<FeedbackViewModel> feedbackViewModelProvider{makeFeedbackViewModel,
                                                                       QStringLiteral("feedbackViewModelProvider")};

}  // namespace quillet
