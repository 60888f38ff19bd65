#pragma once

#include "features/batch/presentation/batch_queue_page_controller.h"

#include <QVariantMap>
#include <QWidget>

namespace QCoro {
template <typename T>
class Task;
}

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace quillet {

class BatchQueueDropArea;
class BatchQueueListModel;
class BatchQueuePreviewPanel;
class ProviderContainer;

// "/batch/queue": receipt images are dropped or picked, read by the AI
// service one after another, corrected and saved as expenses in bulk. The
// queue pane lists the items by day; the preview pane shows the one in
// focus. Everything the page decides lives in BatchQueuePageController.
class DesktopBatchQueueScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopBatchQueueScreen(ProviderContainer& container, const QVariantMap& arguments = {},
                                     QWidget* parent = nullptr, BatchQueuePageController::Options options = {});
    ~DesktopBatchQueueScreen() override;

    BatchQueuePageController& controller() const { return *_controller; }
    QListView* list() const { return _list; }
    BatchQueueListModel* listModel() const { return _model; }
    // The context menu of the last secondary click (to be answered by tests).
    QMenu* contextMenu() const { return _menu; }

    QCoro::Task<void> addFromFilePicker();
    QCoro::Task<void> saveAll();
    QCoro::Task<void> deleteSelected();
    QCoro::Task<void> editItem(QString id);

Q_SIGNALS:
    void saveFinished();

private:
    void render();
    void renderTopBar(int itemCount);
    void setDragging(bool dragging);
    void showMessage(const QString& text);
    void showContextMenu(const QString& id, const QPoint& globalPosition);
    void deleteOne(const QString& id);
    void goHome();
    BatchQueueDropArea* buildEmptyState();

    ProviderContainer& _container;
    BatchQueuePageController* _controller;
    QString _currencySymbol;
    QLabel* _title = nullptr;
    QPushButton* _addButton = nullptr;
    QPushButton* _selectAllButton = nullptr;
    QPushButton* _deleteButton = nullptr;
    QWidget* _banner = nullptr;
    QStackedWidget* _queueStack = nullptr;
    BatchQueueDropArea* _emptyArea = nullptr;
    QLabel* _emptyIcon = nullptr;
    BatchQueueDropArea* _listArea = nullptr;
    QListView* _list = nullptr;
    BatchQueueListModel* _model = nullptr;
    QPushButton* _saveAllButton = nullptr;
    BatchQueuePreviewPanel* _preview = nullptr;
    QMenu* _menu = nullptr;
    bool _isDragging = false;
    bool _busy = false;
};

}  // namespace quillet
