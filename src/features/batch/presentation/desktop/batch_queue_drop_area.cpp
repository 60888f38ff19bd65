/*
 * Accepts drags that carry URLs and reports them through two optional callbacks. Entering calls
 * onDragging(true), leaving or dropping calls onDragging(false), and a drop then hands its local
 * file paths to onDropped.
 */
#include "features/batch/presentation/desktop/batch_queue_drop_area.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace quillet {

BatchQueueDropArea::BatchQueueDropArea(QWidget* parent) : QFrame(parent) { setAcceptDrops(true); }

void BatchQueueDropArea::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    if (onDragging) onDragging(true);
}

void BatchQueueDropArea::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void BatchQueueDropArea::dragLeaveEvent(QDragLeaveEvent*) {
    if (onDragging) onDragging(false);
}

void BatchQueueDropArea::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the hover state has to be ended here as well.
    if (onDragging) onDragging(false);
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // A drop of web links alone leaves the list empty and calls nothing.
    if (onDropped && !paths.isEmpty()) onDropped(paths);
}

}  // namespace quillet
