/*
 * Wires up feedback submission as a chain of providers: the backend client goes into the remote
 * data source, that into the repository, and that into the use case. Each factory reads the
 * provider before it.
 */
#include "features/feedback/domain/feedback_providers.h"

#include "features/feedback/data/feedback_remote_data_source.h"
#include "features/feedback/data/supabase_feedback_repository.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<FeedbackRemoteDataSource> feedbackRemoteDataSourceProvider{
    [](Ref& ref) { return std::make_shared<FeedbackRemoteDataSource>(ref.read(backendClientProvider)); },
    QStringLiteral("feedbackRemoteDataSourceProvider")};

const Provider<FeedbackRepository> feedbackRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<FeedbackRepository> {
        // With the return type written out, the lambda yields a pointer to the interface; deduced,
        // it would be the implementation's type.
        return std::make_shared<SupabaseFeedbackRepository>(ref.read(feedbackRemoteDataSourceProvider));
    },
    QStringLiteral("feedbackRepositoryProvider")};

const Provider<SubmitFeedbackUseCase> submitFeedbackUseCaseProvider{
    [](Ref& ref) { return std::make_shared<SubmitFeedbackUseCase>(ref.read(feedbackRepositoryProvider)); },
    QStringLiteral("submitFeedbackUseCaseProvider")};

}  // namespace quillet
