#pragma once

#include "platform/state/provider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CloudSyncSettingsNotifier;
class Preferences;
class SyncRepository;
class SyncService;

// Decides, right after a sign-in, what the first synchronisation is: a full
// pull into an empty database, the normal run for a returning user, or the
// merge decision when local data exists before the first pull.
class PostLoginSyncOrchestrator : public QObject {
    Q_OBJECT
public:
    static inline const QString kMergePendingKey = QStringLiteral("first_login_merge_pending");
    static inline const QString kMergeDecidedAtKey = QStringLiteral("first_login_merge_decided_at");

    explicit PostLoginSyncOrchestrator(ProviderContainer& container, QObject* parent = nullptr);
    PostLoginSyncOrchestrator(std::shared_ptr<SyncService> service, std::shared_ptr<Preferences> preferences,
                              std::shared_ptr<CloudSyncSettingsNotifier> settings, QObject* parent = nullptr);
    ~PostLoginSyncOrchestrator() override;

    // True when a synchronisation ran for the user.
    virtual QCoro::Task<bool> trigger(QString userId);
    // Clears the first-login merge flags at sign-out.
    virtual void resetForLogout();

Q_SIGNALS:
    // The user has to decide how local rows and the account's rows meet.
    void firstLoginDialogRequired();

protected:
    // For test doubles.
    explicit PostLoginSyncOrchestrator(QObject* parent = nullptr);

private:
    QCoro::Task<bool> isCloudSyncEnabled();
    QCoro::Task<bool> enableCloudSyncForEmptyLocalLogin();
    void markDecided();

    std::shared_ptr<SyncService> _service;
    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<CloudSyncSettingsNotifier> _settings;
};

extern const Provider<PostLoginSyncOrchestrator> postLoginSyncOrchestratorProvider;

}  // namespace quillet
