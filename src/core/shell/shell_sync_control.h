#pragma once

#include "platform/state/provider.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace quillet {

// What the sidebar's sync button and Ctrl+R need of synchronisation: start a
// run without waiting for it, and whether one is under way. The sync view
// model installs an adapter over itself; until then nothing syncs.
class ShellSyncControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void syncNow() {}
    virtual bool isSyncing() const { return false; }
    // When the last synchronisation ended; none before the first.
    virtual std::optional<QDateTime> lastSyncAt() const { return std::nullopt; }
    // The time as the sidebar's tooltip reads it.
    virtual QString describeSyncTime(const QDateTime& time) const { return time.toString(Qt::ISODate); }
    // What the last run could not synchronise, in the user's language
    // ("A row failed to sync: expenses"); none after a clean run.
    virtual std::optional<QString> lastFailure() const { return std::nullopt; }

Q_SIGNALS:
    void syncingChanged(bool syncing);
    // A run ended with rows it could not synchronise (after syncingChanged).
    void rowsFailed(const QString& message);
};

inline const Provider<ShellSyncControl> shellSyncControlProvider{
    [](Ref&) { return std::make_shared<ShellSyncControl>(); }, QStringLiteral("shellSyncControlProvider")};

}  // namespace quillet
