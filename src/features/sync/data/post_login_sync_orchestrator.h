#pragma once

#include "platform/state/provider.h"

#include <QObject>
#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Decides, right after a sign-in, what the first synchronisation is: a full
// pull into an empty database, the normal run for a returning user, or the
// merge decision when local data exists before the first pull.
class PostLoginSyncOrchestrator : public QObject {
    Q_OBJECT
public:
    explicit PostLoginSyncOrchestrator(ProviderContainer& container, QObject* parent = nullptr);
    ~PostLoginSyncOrchestrator() override;

    // True when a synchronisation was started for the user.
    virtual QCoro::Task<bool> trigger(QString userId);
    // Clears the first-login merge flags at sign-out.
    virtual void resetForLogout();

protected:
    // For test doubles.
    explicit PostLoginSyncOrchestrator(QObject* parent = nullptr);
};

extern const Provider<PostLoginSyncOrchestrator> postLoginSyncOrchestratorProvider;

}  // namespace quillet
