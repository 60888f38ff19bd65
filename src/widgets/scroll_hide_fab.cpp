#include "widgets/scroll_hide_fab.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace quillet {

std::optional<bool> fabHiddenByScrollRule(const ScrollNotification& notification) {
    if (notification.kind != ScrollNotification::Kind::update || !notification.fromUserDrag) return std::nullopt;
    if (notification.axis != Qt::Vertical) return std::nullopt;
    // Bouncing at either end changes nothing.
    if (notification.pixels <= notification.minScrollExtent) return std::nullopt;
    if (notification.pixels >= notification.maxScrollExtent) return std::nullopt;
    const double delta = notification.scrollDelta.value_or(0);
    if (delta > 2) return true;
    if (delta < -2) return false;
    return std::nullopt;
}

FabScrollHideListener::FabScrollHideListener(QAbstractScrollArea* list, HiddenChanged onHiddenChanged)
    : QObject(list), _onHiddenChanged(std::move(onHiddenChanged)) {
    setObjectName(QStringLiteral("fab_scroll_hide_listener"));
    list->viewport()->installEventFilter(this);
    watch(list->verticalScrollBar(), Qt::Vertical);
    watch(list->horizontalScrollBar(), Qt::Horizontal);
}

void FabScrollHideListener::watch(QScrollBar* bar, Qt::Orientation axis) {
    // The bar's value is the position; a change between two values is the
    // delta. Wheel steps and programmatic moves arrive here too and are told
    // apart by who is moving the list at that moment.
    auto last = std::make_shared<int>(bar->value());
    connect(bar, &QScrollBar::valueChanged, this, [this, bar, axis, last](int value) {
        ScrollNotification notification;
        notification.kind = ScrollNotification::Kind::update;
        notification.fromUserDrag = bar->isSliderDown() || _gestureActive || _touchActive;
        notification.axis = axis;
        notification.pixels = value;
        notification.minScrollExtent = bar->minimum();
        notification.maxScrollExtent = bar->maximum();
        notification.scrollDelta = value - *last;
        *last = value;
        handle(notification);
    });
}

void FabScrollHideListener::handle(const ScrollNotification& notification) {
    if (const std::optional<bool> hidden = fabHiddenByScrollRule(notification); hidden && _onHiddenChanged) {
        _onHiddenChanged(*hidden);
    }
}

bool FabScrollHideListener::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            // A mouse wheel has no phase; a touch pad reports begin, update,
            // end and the momentum that follows the lift.
            const auto phase = static_cast<QWheelEvent*>(event)->phase();
            _gestureActive = phase == Qt::ScrollBegin || phase == Qt::ScrollUpdate;
            break;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate: _touchActive = true; break;
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: _touchActive = false; break;
        default: break;
    }
    return QObject::eventFilter(watched, event);  // never consumes
}

}  // namespace quillet
