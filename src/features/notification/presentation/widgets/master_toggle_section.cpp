/*
 * Wraps a single toggle tile as the master switch and redraws its icon, subtitle and background
 * from one flag. User clicks go straight to the handler passed in; the look follows only when
 * render() is called.
 */
#include "features/notification/presentation/widgets/master_toggle_section.h"

#include "features/notification/presentation/widgets/notification_toggle_tile.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/box_decoration.h"
#include "widgets/toggle_switch.h"

#include <QVBoxLayout>

namespace quillet {

MasterToggleSection::MasterToggleSection(std::function<void(bool)> onToggled, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notification_master_section"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    _row = new NotificationToggleTile(QStringLiteral("notifications_off"),
                                      tr3(QStringLiteral("알림 받기"), QStringLiteral("通知を受け取る"),
                                          QStringLiteral("Receive Notifications")),
                                      QString(), std::move(onToggled), {28, 16, QFont::DemiBold}, this);
    _row->setObjectName(QStringLiteral("notification_master_row"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // the highlight would not show.
    _row->setAttribute(Qt::WA_StyledBackground);
    _row->toggle()->setObjectName(QStringLiteral("notification_master_switch"));
    outer->addWidget(_row);
    // Starts in the off look until the owner calls render() with the real value.
    render(false);
}

ToggleSwitch* MasterToggleSection::toggle() const { return _row->toggle(); }

void MasterToggleSection::render(bool masterEnabled) {
    // The second argument stays true even when the master is off, or the user could not turn it on
    // again.
    _row->setValue(masterEnabled, true);
    _row->setIconName(masterEnabled ? QStringLiteral("notifications_active") : QStringLiteral("notifications_off"));
    _row->setSubtitle(masterEnabled ? tr3(QStringLiteral("알림이 활성화되어 있습니다"), QStringLiteral("通知が有効です"),
                                          QStringLiteral("Notifications are enabled"))
                                    : tr3(QStringLiteral("알림이 비활성화되어 있습니다"), QStringLiteral("通知が無効です"),
                                          QStringLiteral("Notifications are disabled")));
    QColor highlight = AppColors::primary;
    // 28 of 255 is about 11 percent opacity, a light tint of the primary colour.
    highlight.setAlpha(28);
    const BoxDecoration box{masterEnabled ? highlight : QColor(Qt::transparent), 12, std::nullopt};
    // The selector is the row's object name, so the box is not applied to the labels and the
    // switch inside; renaming the row means changing it here too.
    _row->setStyleSheet(QStringLiteral("#notification_master_row { %1 }").arg(box.styleSheet()));
}

}  // namespace quillet
