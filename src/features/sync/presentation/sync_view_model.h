#pragma once

#include "platform/state/provider.h"

#include <QObject>
#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// What screens use to run a synchronisation and show its progress: the
// manual run and the first pull once the desktop session is active.
class SyncViewModel : public QObject {
    Q_OBJECT
public:
    explicit SyncViewModel(ProviderContainer& container, QObject* parent = nullptr);
    ~SyncViewModel() override;

    // True when the run ended synced.
    virtual QCoro::Task<bool> syncNow();
    // The first pull after the desktop session became active; true when synced.
    virtual QCoro::Task<bool> startDesktopSync(QString userId);

Q_SIGNALS:
    void stateChanged();
    // Each time the state becomes synced; the root refreshes the screens.
    void synced();

protected:
    // For test doubles.
    explicit SyncViewModel(QObject* parent = nullptr);
};

extern const Provider<SyncViewModel> syncViewModelProvider;

}  // namespace quillet
