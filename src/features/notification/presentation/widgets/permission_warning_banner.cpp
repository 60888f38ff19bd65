/*
 * Shows or hides an amber warning box according to an asynchronous permission check. The
 * constructor builds the box, keeps it hidden and starts a first check without waiting for it; a
 * click on the button runs the caller's action and then the same check. Both tasks can outlive the
 * widget, so they test a guarded pointer before they touch it again after a wait. The box's hidden
 * flag is the state they share, and it is also what isShowingWarning() reports.
 */
#include "features/notification/presentation/widgets/permission_warning_banner.h"

#include "base/fire_and_forget.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

PermissionWarningBanner::PermissionWarningBanner(PermissionCheck checkPermission, AllowAction allow, QWidget* parent)
    : QWidget(parent), _checkPermission(std::move(checkPermission)), _allowAction(std::move(allow)) {
    setObjectName(QStringLiteral("notification_permission_banner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 8);
    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("notification_permission_box"));
    // Makes a plain QWidget paint the background and border given in its style sheet.
    _box->setAttribute(Qt::WA_StyledBackground);
    QColor fill = AppColors::amber;
    // 30 of 255 is roughly 12% opacity, so the fill is a light tint while the border keeps the
    // full amber.
    fill.setAlpha(30);
    _box->setStyleSheet(QStringLiteral("#notification_permission_box { %1 }")
                            .arg(BoxDecoration{fill, 12, AppColors::amber}.styleSheet()));
    outer->addWidget(_box);
    auto* layout = new QVBoxLayout(_box);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* icon = new QLabel(_box);
    icon->setPixmap(IconFont::icon(QStringLiteral("warning_amber"), AppColors::amber, 22).pixmap(22, 22));
    heading->addWidget(icon);
    heading->addWidget(plainLabel(tr3(QStringLiteral("알림 권한이 허용되지 않았습니다"), QStringLiteral("通知権限が許可されていません"),
                                      QStringLiteral("Notification permission denied")),
                                  QStringLiteral("notification_permission_title"), _box, 15, QFont::DemiBold),
                       1);
    layout->addLayout(heading);
    layout->addWidget(mutedLabel(tr3(QStringLiteral("알림을 받으려면 권한을 허용해주세요."),
                                     QStringLiteral("通知を受け取るには権限を許可してください。"),
                                     QStringLiteral("Please allow notifications to receive alerts.")),
                                 QStringLiteral("notification_permission_text"), _box));
    _allow = new QPushButton(tr3(QStringLiteral("허용하기"), QStringLiteral("許可する"), QStringLiteral("Allow")), _box);
    _allow->setObjectName(QStringLiteral("notification_permission_allow"));
    _allow->setMinimumHeight(40);
    _allow->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "font-weight: 600; }")
                              .arg(cssColour(AppColors::amber)));
    layout->addWidget(_allow);
    connect(_allow, &QPushButton::clicked, this,
            [this] { fireAndForget(allowThenCheck(), QStringLiteral("NotificationPermissionBanner")); });
    // Hidden before the check starts: a check that finishes without suspending sets the visibility
    // at once, and a later hide() would undo its result.
    _box->hide();
    fireAndForget(check(), QStringLiteral("NotificationPermissionBanner"));
}

// isHidden() reads the box's own flag. isVisible() would also be false while a parent is not on
// screen yet, even with a warning due.
bool PermissionWarningBanner::isShowingWarning() const { return !_box->isHidden(); }

QCoro::Task<void> PermissionWarningBanner::check() {
    QPointer<PermissionWarningBanner> self(this);
    const bool granted = co_await _checkPermission();
    // The widget may have been deleted during the wait, and then `_box` must not be touched. If
    // the check throws instead, this point is not reached and the box stays as it was.
    if (!self) co_return;
    _box->setVisible(!granted);
}

QCoro::Task<void> PermissionWarningBanner::allowThenCheck() {
    QPointer<PermissionWarningBanner> self(this);
    // The check runs again even when the action failed; the failure still
    // goes on to the caller's guard afterwards.
    std::exception_ptr failure;
    try {
        co_await _allowAction();
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept here and the
        // second check runs after the block.
        failure = std::current_exception();
    }
    // Skipped when the banner was deleted while the action ran; a stored failure is still rethrown
    // below.
    if (self) co_await check();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quillet
