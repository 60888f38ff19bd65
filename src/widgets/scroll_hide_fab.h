#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QScrollBar;

namespace quillet {

// One change of a list's scroll position, as the hiding rule sees it.
struct ScrollNotification {
    enum class Kind { start, update, end, other };
    Kind kind = Kind::update;
    bool fromUserDrag = false;  // the thumb held, a touch pad or touch pan; not the wheel or the program
    Qt::Orientation axis = Qt::Vertical;
    double pixels = 0;          // position after the change
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    std::optional<double> scrollDelta;  // this change, positive towards the end
};

// Whether a floating button over a list should hide (true), show (false) or
// stay as it is (none) after one notification: only a vertical drag by the
// user away from both ends counts, and only moves of more than 2.
std::optional<bool> fabHiddenByScrollRule(const ScrollNotification& notification);

// Watches the scroll bars of a list, turns every change of position into a
// notification for fabHiddenByScrollRule and reports the rule's answers. It
// only observes: every event still reaches the list. Bar values are taken
// as pixels, so the list should scroll per pixel, not per item.
class FabScrollHideListener : public QObject {
public:
    using HiddenChanged = std::function<void(bool hidden)>;

    FabScrollHideListener(QAbstractScrollArea* list, HiddenChanged onHiddenChanged);

    // Applies the rule to one notification (the scroll bars call this).
    void handle(const ScrollNotification& notification);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QScrollBar* bar, Qt::Orientation axis);

    HiddenChanged _onHiddenChanged;
    // A touch pad gesture scrolls with phased wheel events; while one is
    // under way its position changes count as a drag.
    bool _gestureActive = false;
    bool _touchActive = false;
};

}  // namespace quillet
