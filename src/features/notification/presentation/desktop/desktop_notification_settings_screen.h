#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class DisabledNotice;
class MasterToggleSection;
class NotificationSettingsViewModel;
class NotificationTypesSection;
class PermissionWarningBanner;
class ProviderContainer;

// "/settings/notification": the master switch, the four reminder kinds and,
// below them, the notice (master off) or the permission banner (master on).
// Every switch is saved at once; messages of the view model show as snacks.
class DesktopNotificationSettingsScreen : public QWidget {
public:
    explicit DesktopNotificationSettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopNotificationSettingsScreen() override;

    const std::shared_ptr<NotificationSettingsViewModel>& viewModel() const { return _viewModel; }
    bool isShowingProgress() const;
    MasterToggleSection* masterSection() const { return _master; }
    NotificationTypesSection* typesSection() const { return _types; }
    DisabledNotice* disabledNotice() const { return _notice; }
    PermissionWarningBanner* permissionBanner() const { return _banner; }

private:
    void attach(const std::shared_ptr<NotificationSettingsViewModel>& viewModel);
    void onStateChanged();
    void render();
    // The banner's "Allow": ask, and when granted plan the reminders again.
    QCoro::Task<void> grantPermission();

    std::shared_ptr<NotificationSettingsViewModel> _viewModel;
    QStackedWidget* _pages = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _footer = nullptr;
    MasterToggleSection* _master = nullptr;
    NotificationTypesSection* _types = nullptr;
    DisabledNotice* _notice = nullptr;
    PermissionWarningBanner* _banner = nullptr;
    std::optional<QString> _previousMessage;
};

}  // namespace quillet
