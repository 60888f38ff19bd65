#include "features/notification/presentation/widgets/notification_toggle_tile.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillet {

NotificationToggleTile::NotificationToggleTile(const QString& iconName, const QString& title, const QString& subtitle,
                                               std::function<void(bool)> onToggled, QWidget* parent)
    : QWidget(parent), _iconName(iconName) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    _icon = new QLabel(this);
    _icon->setFixedSize(24, 24);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = plainLabel(title, QStringLiteral("notification_tile_title"), this, 15, QFont::Medium);
    texts->addWidget(_title);
    texts->addWidget(mutedLabel(subtitle, QStringLiteral("notification_tile_subtitle"), this));
    row->addLayout(texts, 1);
    _switch = new ToggleSwitch(this);
    _switch->setAccessibleName(title);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    connect(_switch, &ToggleSwitch::clicked, this, [onToggled = std::move(onToggled)](bool checked) { onToggled(checked); });
    setValue(false, false);
}

void NotificationToggleTile::setValue(bool value, bool enabled) {
    const AppColors& colors = AppColors::of(this);
    _switch->setChecked(value);
    _switch->setEnabled(enabled);
    _icon->setPixmap(IconFont::icon(_iconName, enabled ? AppColors::primary : colors.textHint, 24).pixmap(24, 24));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(enabled ? colors.textPrimary : colors.textHint)));
}

}  // namespace quillet
