#pragma once

#include "features/app_update/domain/app_update_config.h"
#include "platform/state/provider_container.h"
#include "widgets/single_child_frame.h"

#include <optional>

namespace quillet {

class NavigatorKey;
class ProviderContainer;

// Shows its child and, when the update check recommends an update, asks
// once per version through `RecommendedUpdateDialog` over the root
// navigator. However the dialog closes, its version is dismissed for good
// on this machine and the check runs again.
class DesktopUpdatePromptListener : public SingleChildFrame {
    Q_OBJECT
public:
    static constexpr qint64 kShowDelayMs = 500;
    static constexpr qint64 kRetryDelayMs = 300;

    DesktopUpdatePromptListener(ProviderContainer& container, NavigatorKey& navigatorKey, QWidget* child, QWidget* parent = nullptr);

    bool isShowingPrompt() const { return _showing; }

private:
    void onCheck();
    void showRecommended(const AppUpdateConfig& config);
    QWidget* dialogContext() const;
    void markDismissed(const AppUpdateConfig& config, bool* done);

    ProviderContainer& _container;
    NavigatorKey& _navigatorKey;
    Subscription _subscription;
    bool _showing = false;
    std::optional<QString> _lastPromptedVersion;
};

}  // namespace quillet
