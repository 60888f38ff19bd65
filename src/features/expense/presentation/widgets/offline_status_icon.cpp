/*
 * Lays out an amber icon and label, and ties the chip's visibility to the connectivity notifier
 * held by the provider container. The constructor passes the current notifier to follow(), which
 * subscribes to it and draws at once. Later changes reach render() through the notifier's signal,
 * or through follow() again when the provider delivers another notifier.
 */
#include "features/expense/presentation/widgets/offline_status_icon.h"

#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_status.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

OfflineStatusIcon::OfflineStatusIcon(ProviderContainer& container, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("offlineStatusIcon"));
    setStyleSheet(QStringLiteral("#offlineStatusIcon { background: %1; border-radius: 10px; }")
                      .arg(cssColour(QColor(AppColors::amber.red(), AppColors::amber.green(), AppColors::amber.blue(), 38))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    auto* icon = new QLabel(this);
    icon->setPixmap(IconFont::icon(QStringLiteral("wifi_off"), AppColors::amber, 14).pixmap(14, 14));
    row->addWidget(icon);
    auto* text = new QLabel(tr3(QStringLiteral("오프라인"), QStringLiteral("オフライン"), QStringLiteral("Offline")), this);
    QFont font = text->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::amber.darker(130))));
    row->addWidget(text);

    container.listen(connectivityStatusProvider, this,
                     [this](const std::shared_ptr<ConnectivityStatusNotifier>& notifier) { follow(notifier); });
    // The listener above serves later deliveries; this read makes sure a notifier is held and
    // drawn before the constructor ends.
    follow(container.read(connectivityStatusProvider));
}

void OfflineStatusIcon::follow(const std::shared_ptr<ConnectivityStatusNotifier>& notifier) {
    // Without this, a replaced notifier that someone else keeps alive would go on triggering
    // render().
    if (_notifier) disconnect(_notifier.get(), nullptr, this, nullptr);
    _notifier = notifier;
    connect(_notifier.get(), &ConnectivityStatusNotifier::changed, this, &OfflineStatusIcon::render);
    render();
}

void OfflineStatusIcon::render() {
    const AsyncValue<ConnectivityStatus>& status = _notifier->state();
    // A state without a value counts as not offline, so the chip stays hidden until the status is
    // known.
    const bool offline = status.hasValue() && *status == ConnectivityStatus::offline;
    // Without a parent, showing would open the chip as a window of its own.
    if (parentWidget() || !offline) setVisible(offline);
}

bool OfflineStatusIcon::event(QEvent* event) {
    // An offline chip built without a parent was not shown by render(), so gaining a parent must
    // draw again. The null check covers events that arrive before follow() has run.
    if (event->type() == QEvent::ParentChange && _notifier) render();
    return QFrame::event(event);
}

}  // namespace quillet
