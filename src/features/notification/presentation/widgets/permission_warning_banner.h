#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Shown while the master switch is on: it checks the permission when made,
// shows nothing while checking or once granted, and otherwise a warning with
// "Allow", which runs the page's permission action and checks again.
class PermissionWarningBanner : public QWidget {
public:
    using PermissionCheck = std::function<QCoro::Task<bool>()>;
    using AllowAction = std::function<QCoro::Task<void>()>;

    PermissionWarningBanner(PermissionCheck checkPermission, AllowAction allow, QWidget* parent = nullptr);

    bool isShowingWarning() const;
    QPushButton* allowButton() const { return _allow; }

private:
    QCoro::Task<void> check();
    QCoro::Task<void> allowThenCheck();

    PermissionCheck _checkPermission;
    AllowAction _allowAction;
    QWidget* _box = nullptr;
    QPushButton* _allow = nullptr;
};

}  // namespace quillet
