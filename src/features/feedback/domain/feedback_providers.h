#pragma once

#include "features/feedback/domain/feedback_repository.h"
#include "features/feedback/domain/submit_feedback_use_case.h"
#include "platform/state/provider.h"

namespace quillet {

// The feedback repository over the application's backend client and the use
// case over it, one each per container. Bound in data/feedback_providers.cpp.
extern const Provider<FeedbackRepository> feedbackRepositoryProvider;
extern const Provider<SubmitFeedbackUseCase> submitFeedbackUseCaseProvider;

}  // namespace quillet
