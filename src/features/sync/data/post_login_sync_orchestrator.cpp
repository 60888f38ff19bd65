#include "features/sync/data/post_login_sync_orchestrator.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The first-login decision is still to come; until then nothing starts.
const Provider<PostLoginSyncOrchestrator> postLoginSyncOrchestratorProvider{
    [](Ref& ref) { return std::make_shared<PostLoginSyncOrchestrator>(ref.container()); },
    QStringLiteral("postLoginSyncOrchestratorProvider")};

PostLoginSyncOrchestrator::PostLoginSyncOrchestrator(ProviderContainer&, QObject* parent) : QObject(parent) {}
PostLoginSyncOrchestrator::PostLoginSyncOrchestrator(QObject* parent) : QObject(parent) {}
PostLoginSyncOrchestrator::~PostLoginSyncOrchestrator() = default;

QCoro::Task<bool> PostLoginSyncOrchestrator::trigger(QString) { co_return false; }
void PostLoginSyncOrchestrator::resetForLogout() {}

}  // namespace quillet
