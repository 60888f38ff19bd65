#pragma once

#include "base/result.h"
#include "features/batch/domain/batch_analysis_result.h"
#include "features/batch/domain/batch_image_item.h"
#include "features/batch/presentation/batch_queue_bulk_save.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BatchAnalysisRun;
class BatchAnalysisService;
class BatchQueueNotifier;
class ProviderContainer;

// What the receipt queue page does, apart from drawing: its selection and
// preview, adding images, the automatic analysis runs, correcting one item,
// the bulk save and deletions. The queue itself lives in the notifier, which
// outlives the page; this object lives as long as the page is shown.
//
// One analysis run at a time takes every pending item. Leaving the page
// cancels the run, and the items it had marked analysing without an outcome
// go back to pending, so that the next visit reads them.
class BatchQueuePageController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 10;
    static constexpr int kCopyChunkSize = 5;

    using CopyImage = std::function<QCoro::Task<Result<QString>>(QString sourcePath)>;
    struct Options {
        CopyImage copyImage;  // default: into the receipts folder
        std::function<std::unique_ptr<BatchAnalysisService>()> analysisService;  // default: the container's
    };

    explicit BatchQueuePageController(ProviderContainer& container, Options options = {}, QObject* parent = nullptr);
    ~BatchQueuePageController() override;

    // The opening of the page: the view event, everything queued selected,
    // and an analysis run asked for.
    void open();

    const QList<BatchImageItem>& items() const;
    const QStringList& selectedIds() const { return _selectedIds; }
    bool isSelected(const QString& id) const { return _selectedIds.contains(id); }
    std::optional<BatchImageItem> previewItem() const;
    const std::optional<QString>& previewItemId() const { return _previewItemId; }
    bool isAnalyzing() const { return _isAnalyzing; }
    // Selected and completed: what the save-all button counts.
    int selectedCompletedCount() const;

    void preview(const QString& id);
    void toggleSelection(const QString& id);
    void selectAll();

    // Images that may still be added: 10 less the queue and the adds under way.
    int room() const;
    QCoro::Task<void> addDroppedFiles(QStringList paths);
    // The files chosen in the open dialog (after the room was checked).
    QCoro::Task<void> addPickedFiles(QStringList paths);

    void scheduleAutoAnalysis();

    // The extra of "/expense/add" that opens the item for correction.
    static QVariantMap entryExtra(const BatchImageItem& item);
    // What the entry page closed with; anything but a correction of a queue
    // item changes nothing.
    void applyQueueEdit(const BatchImageItem& opened, const QVariant& result);

    BatchQueueSaveCheck checkBulkSave() const;
    // Sends the save event, saves, and keeps the selection of what stays.
    QCoro::Task<BatchQueueSaveOutcome> executeBulkSave(QList<BatchImageItem> items);

    void deleteItem(const BatchImageItem& item);
    void deleteSelected();

Q_SIGNALS:
    void changed();
    // A line for the page's message bar.
    void message(const QString& text);

private:
    void reconcile();
    void startAutoAnalysis();
    void onRunFinished();
    void applyResult(const BatchAnalysisResult& result);
    void addFurtherPayment(const BatchAnalysisResult& result);
    void returnUnreadItemsToPending();
    QCoro::Task<void> addFiles(QStringList paths, QString analyticsElement);
    QCoro::Task<void> copyAndAddFiles(QStringList paths);
    QList<BatchImageItem> itemsExcept(const QSet<QString>& ids) const;

    ProviderContainer& _container;
    Options _options;
    std::shared_ptr<BatchQueueNotifier> _queue;
    QStringList _selectedIds;
    QSet<QString> _knownIds;
    bool _isAnalyzing = false;
    bool _autoAnalysisScheduled = false;
    int _lastItemCount = 0;
    int _reservedRoom = 0;
    std::optional<QString> _previewItemId;
    std::unique_ptr<BatchAnalysisService> _analysisService;
    std::unique_ptr<BatchAnalysisRun> _run;
    QStringList _runItemIds;         // marked analysing by the current run
    QSet<QString> _runOutcomeIds;    // of those, the ones that had an outcome
    QSet<QString> _unreadableIds;    // ended a run without an outcome: not taken again
};

}  // namespace quillet
