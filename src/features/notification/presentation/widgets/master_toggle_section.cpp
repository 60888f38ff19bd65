#include "features/notification/presentation/widgets/master_toggle_section.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillet {

MasterToggleSection::MasterToggleSection(std::function<void(bool)> onToggled, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notification_master_section"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 8);
    _row = new QWidget(this);
    _row->setObjectName(QStringLiteral("notification_master_row"));
    _row->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(_row);
    auto* row = new QHBoxLayout(_row);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    _icon = new QLabel(_row);
    _icon->setFixedSize(28, 28);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = tr3(QStringLiteral("알림 받기"), QStringLiteral("通知を受け取る"), QStringLiteral("Receive Notifications"));
    texts->addWidget(plainLabel(title, QStringLiteral("notification_master_title"), _row, 16, QFont::DemiBold));
    _subtitle = mutedLabel(QString(), QStringLiteral("notification_master_subtitle"), _row);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _switch = new ToggleSwitch(_row);
    _switch->setObjectName(QStringLiteral("notification_master_switch"));
    _switch->setAccessibleName(title);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    connect(_switch, &ToggleSwitch::clicked, this, [onToggled = std::move(onToggled)](bool checked) { onToggled(checked); });
    render(false);
}

void MasterToggleSection::render(bool masterEnabled) {
    const AppColors& colors = AppColors::of(this);
    _switch->setChecked(masterEnabled);
    _icon->setPixmap(IconFont::icon(masterEnabled ? QStringLiteral("notifications_active") : QStringLiteral("notifications_off"),
                                    masterEnabled ? AppColors::primary : colors.textHint, 28)
                         .pixmap(28, 28));
    _subtitle->setText(masterEnabled ? tr3(QStringLiteral("알림이 활성화되어 있습니다"), QStringLiteral("通知が有効です"),
                                           QStringLiteral("Notifications are enabled"))
                                     : tr3(QStringLiteral("알림이 비활성화되어 있습니다"), QStringLiteral("通知が無効です"),
                                           QStringLiteral("Notifications are disabled")));
    QColor highlight = AppColors::primary;
    highlight.setAlpha(28);
    const BoxDecoration box{masterEnabled ? highlight : QColor(Qt::transparent), 12, std::nullopt};
    _row->setStyleSheet(QStringLiteral("#notification_master_row { %1 }").arg(box.styleSheet()));
}

}  // namespace quillet
