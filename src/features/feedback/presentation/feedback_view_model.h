#pragma once

#include "features/feedback/domain/feedback_entry_attribution.h"
#include "features/feedback/domain/feedback_submission.h"
#include "features/feedback/presentation/feedback_intent.h"
#include "features/feedback/presentation/feedback_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quillet {

class AnalyticsService;
class SubmitFeedbackUseCase;

// The feedback form's logic: the draft, its validation, the send and the two
// analytics events. The message and the e-mail never reach analytics or logs.
class FeedbackViewModel : public QObject {
    Q_OBJECT
public:
    // Fills in what a submission carries besides the draft (device,
    // versions, locale, screen, diagnostics). It may throw.
    using SubmissionBuilder = std::function<QCoro::Task<FeedbackSubmission>(FeedbackSubmission draft)>;

    // Logs "feedback_form_opened" at once.
    FeedbackViewModel(std::shared_ptr<SubmitFeedbackUseCase> useCase, FeedbackEntryAttribution attribution,
                      SubmissionBuilder builder = {}, AnalyticsService* analytics = nullptr, QObject* parent = nullptr);

    const FeedbackUiState& state() const { return _state; }
    const FeedbackEntryAttribution& attribution() const { return _attribution; }

    QCoro::Task<void> handle(FeedbackIntent intent);
    QCoro::Task<void> submit();
    void reset();

    // The installation's facts and the diagnostics of the personal database.
    static QCoro::Task<FeedbackSubmission> completeSubmission(FeedbackSubmission draft);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(FeedbackUiState state);
    void updateDraft(const FeedbackIntent& intent);
    void logResult(AppFeedbackType type, const QString& message, const QString& contactEmail, bool success,
                   const std::optional<QString>& errorCode);

    std::shared_ptr<SubmitFeedbackUseCase> _useCase;
    FeedbackEntryAttribution _attribution;
    SubmissionBuilder _builder;
    AnalyticsService& _analytics;
    FeedbackUiState _state;
};

// Where the form was opened from: source "unknown" and nothing else outside
// a feedback page's own scope, which replaces it.
extern const ValueProvider<FeedbackEntryAttribution> feedbackEntryAttributionProvider;
// One form per scope, released when the page closes.
extern const AutoDisposeProvider<FeedbackViewModel> feedbackViewModelProvider;
std::shared_ptr<FeedbackViewModel> makeFeedbackViewModel(Ref& ref);

}  // namespace quillet
