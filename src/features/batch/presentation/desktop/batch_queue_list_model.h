#pragma once

#include "features/batch/domain/batch_image_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillet {

// The queue list of the receipt queue page: a header row per day, then the
// day's items. Selection and preview are the page's, kept by item id.
class BatchQueueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsHeaderRole = Qt::UserRole + 1, ItemIdRole, HeaderCountRole };

    struct Row {
        bool isHeader = false;
        QString headerText;
        int headerCount = 0;
        BatchImageItem item;
    };

    explicit BatchQueueListModel(QObject* parent = nullptr);

    // Rebuilds the rows from the current queue (at most a few dozen).
    void setContents(const QList<BatchImageItem>& items, const QStringList& selectedIds,
                     const std::optional<QString>& previewId, const QString& currencySymbol);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Row& rowAt(int row) const { return _rows.at(row); }
    bool isSelected(const QString& id) const { return _selected.contains(id); }
    bool isPreviewed(const QString& id) const { return _previewId == id; }
    const QString& currencySymbol() const { return _symbol; }
    // The row of an item, -1 when it is not listed.
    int rowOf(const QString& id) const;

private:
    QList<Row> _rows;
    QSet<QString> _selected;
    std::optional<QString> _previewId;
    QString _symbol;
};

}  // namespace quillet
