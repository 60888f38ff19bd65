/*
 * Builds a row of icon, two text lines and a switch, and keeps their colours in step with the
 * enabled state. Clicks are passed to the handler given at construction, while the owner sets the
 * shown value through setValue().
 */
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
    : NotificationToggleTile(iconName, title, subtitle, std::move(onToggled), Metrics{}, parent) {}

NotificationToggleTile::NotificationToggleTile(const QString& iconName, const QString& title, const QString& subtitle,
                                               std::function<void(bool)> onToggled, Metrics metrics, QWidget* parent)
    : QWidget(parent), _iconName(iconName), _metrics(metrics) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    _icon = new QLabel(this);
    _icon->setFixedSize(_metrics.iconSize, _metrics.iconSize);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = plainLabel(title, QStringLiteral("notification_tile_title"), this, _metrics.titleSize, _metrics.titleWeight);
    texts->addWidget(_title);
    _subtitle = mutedLabel(subtitle, QStringLiteral("notification_tile_subtitle"), this);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _switch = new ToggleSwitch(this);
    // The title is a separate label, so the switch needs the name itself for screen readers.
    _switch->setAccessibleName(title);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // Calls the handler unchecked with the switch's new value, so onToggled must not be empty:
    // calling an empty std::function throws.
    connect(_switch, &ToggleSwitch::clicked, this, [onToggled = std::move(onToggled)](bool checked) { onToggled(checked); });
    // Has to come last, because setValue() uses the icon, the title and the switch.
    setValue(false, false);
}

void NotificationToggleTile::setValue(bool value, bool enabled) {
    // The page's colours: a highlighted row's own translucent background
    // would read as a dark theme.
    const AppColors& colors = AppColors::of(window());
    _switch->setChecked(value);
    // Must come before paintIcon(), which picks its colour from the switch's enabled state.
    _switch->setEnabled(enabled);
    paintIcon();
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(enabled ? colors.textPrimary : colors.textHint)));
}

void NotificationToggleTile::setIconName(const QString& iconName) {
    _iconName = iconName;
    // The pixmap is drawn from _iconName, so a new name shows only after repainting; the colour
    // still follows the switch.
    paintIcon();
}

void NotificationToggleTile::setSubtitle(const QString& subtitle) { _subtitle->setText(subtitle); }

void NotificationToggleTile::paintIcon() {
    // isEnabled() is also false when a parent widget is disabled, so the icon is drawn grey then
    // as well.
    const QColor colour = _switch->isEnabled() ? AppColors::primary : AppColors::of(window()).textHint;
    _icon->setPixmap(IconFont::icon(_iconName, colour, _metrics.iconSize).pixmap(_metrics.iconSize, _metrics.iconSize));
}

}  // namespace quillet
