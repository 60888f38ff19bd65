/*
 * Sizes a frameless scroll area to its content's height, limited by the cap: with a cap of 400,
 * content of 250 gives 250, while content of 600 gives 400 and scrolls.
 */
#include "widgets/capped_scroll_area.h"

#include <QEvent>

namespace quillet {

CappedScrollArea::CappedScrollArea(int cap, QWidget* parent) : QScrollArea(parent), _cap(cap) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

QSize CappedScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    const int width = std::max(1, viewport()->width());
    const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return {QScrollArea::sizeHint().width(), std::min(_cap, std::max(wanted, content->sizeHint().height()))};
}

bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // QScrollArea filters its widget's events, so a content change arrives here as a layout
    // request, and fixing the height anew makes the area follow it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        setFixedHeight(sizeHint().height());
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace quillet
