#pragma once

#include "features/announcement/domain/app_content_post.h"
#include "platform/state/provider_container.h"
#include "widgets/single_child_frame.h"

#include <QPointer>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class NavigatorKey;

// Shows its child and, once both the update check and the choice of this
// start's popup post have answered, pops the post up over the root
// navigator 700 ms later: never while an update is forced or recommended
// (that prompt goes first) nor while the second onboarding is pending.
class AnnouncementStartupPopupListener : public SingleChildFrame {
    Q_OBJECT
public:
    static constexpr qint64 kShowDelayMs = 700;
    static constexpr qint64 kRetryDelayMs = 300;

    AnnouncementStartupPopupListener(ProviderContainer& container, NavigatorKey& navigatorKey, QWidget* child,
                                     QWidget* parent = nullptr);

    // From the moment a popup is decided on until it has been handled.
    bool isBusy() const { return _busy; }

private:
    void onPopupChoice(const AsyncValue<std::optional<AppContentPost>>& choice);
    void showIfUpdateAllows(const AppContentPost& post);
    static QCoro::Task<void> show(QPointer<AnnouncementStartupPopupListener> self, AppContentPost post);
    QWidget* dialogContext();

    ProviderContainer& _container;
    NavigatorKey& _navigatorKey;  // where its dialog is placed
    Subscription _popupSubscription;
    Subscription _updateSubscription;
    bool _busy = false;
};

}  // namespace quillet
