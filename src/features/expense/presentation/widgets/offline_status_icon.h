#pragma once

#include <QFrame>
#include <memory>

namespace quillet {

class ConnectivityStatusNotifier;
class ProviderContainer;

// A small amber "Offline" chip for title bars. It is shown only while the
// machine is known to be offline; otherwise (online, not known yet) it is
// hidden and takes no space.
class OfflineStatusIcon : public QFrame {
    Q_OBJECT
public:
    explicit OfflineStatusIcon(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void follow(const std::shared_ptr<ConnectivityStatusNotifier>& notifier);
    void render();

    std::shared_ptr<ConnectivityStatusNotifier> _notifier;
};

}  // namespace quillet
