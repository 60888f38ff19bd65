#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>

namespace quillet {

// A part of the queue page that takes files dragged from the desktop: it
// says when files hover over it and hands over the local paths dropped.
class BatchQueueDropArea : public QFrame {
public:
    explicit BatchQueueDropArea(QWidget* parent = nullptr);

    std::function<void(bool dragging)> onDragging;
    std::function<void(const QStringList& paths)> onDropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace quillet
