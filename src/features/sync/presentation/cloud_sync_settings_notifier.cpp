#include "features/sync/presentation/cloud_sync_settings_notifier.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The stored setting is still to come; until then cloud sync reads as on,
// as it always is on the desktop.
const Provider<CloudSyncSettingsNotifier> cloudSyncSettingsProvider{
    [](Ref& ref) { return std::make_shared<CloudSyncSettingsNotifier>(ref.container()); },
    QStringLiteral("cloudSyncSettingsProvider")};

CloudSyncSettingsNotifier::CloudSyncSettingsNotifier(ProviderContainer&, QObject* parent) : QObject(parent) {}
CloudSyncSettingsNotifier::CloudSyncSettingsNotifier(QObject* parent) : QObject(parent) {}
CloudSyncSettingsNotifier::~CloudSyncSettingsNotifier() = default;

QCoro::Task<bool> CloudSyncSettingsNotifier::ensureLoadedEnabled() { co_return true; }
QCoro::Task<void> CloudSyncSettingsNotifier::setEnabled(bool) { co_return; }

}  // namespace quillet
