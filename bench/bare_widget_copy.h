// The bare side of a paint bench: the same widgets painted the plainest way.
#pragma once

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace quillet::bench {

// A plain label with the same text and font for every label of `shown` on
// screen, and a plain filled box for every other visible widget with nothing
// on screen inside it, at the same places in `bare`. `copyOwn` may copy a
// widget that paints its texts itself (as plain labels at their places) and
// say so; the widget is then not copied again.
inline void copyBareWidgets(const QWidget& shown, QWidget& bare,
                            const std::function<bool(QWidget& widget, const QRect& place, QWidget& bare)>& copyOwn = {}) {
    const QRect area = shown.rect();
    for (QWidget* widget : shown.findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const QRect place(widget->mapTo(&shown, QPoint(0, 0)), widget->size());
        if (!area.intersects(place)) continue;
        if (copyOwn && copyOwn(*widget, place, bare)) continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            auto* copy = new QLabel(label->text(), &bare);
            copy->setFont(label->font());
            copy->setGeometry(place);
            continue;
        }
        const bool leaf = std::none_of(widget->children().cbegin(), widget->children().cend(), [](QObject* child) {
            auto* inner = qobject_cast<QWidget*>(child);
            return inner && inner->isVisible();
        });
        if (!leaf) continue;
        auto* box = new QWidget(&bare);
        box->setAutoFillBackground(true);
        box->setGeometry(place);
    }
}

}  // namespace quillet::bench
