/*
 * Flattens the queue into one list of rows for a view: a header for each day group, followed by
 * that group's items. setContents() rebuilds everything in one model reset, and data() and rowOf()
 * read the rows it left.
 */
#include "features/batch/presentation/desktop/batch_queue_list_model.h"

#include "features/batch/presentation/batch_queue_day_groups.h"
#include "features/batch/presentation/batch_queue_texts.h"
#include "platform/clock/clock.h"

namespace quillet {

BatchQueueListModel::BatchQueueListModel(QObject* parent) : QAbstractListModel(parent) {}

void BatchQueueListModel::setContents(const QList<BatchImageItem>& items, const QStringList& selectedIds,
                                      const std::optional<QString>& previewId, const QString& currencySymbol) {
    beginResetModel();
    _rows.clear();
    _selected = QSet<QString>(selectedIds.begin(), selectedIds.end());
    _previewId = previewId;
    _symbol = currencySymbol;
    // Read once, so that the grouping and every header agree on the day even if midnight passes
    // during the loop.
    const QDate today = Clock::current().now().date();
    for (const BatchQueueDayGroup& group : BatchQueueDayGroups::group(items, today.year())) {
        // Groups of 2 and 1 items become 5 rows: header, item, item, header, item.
        _rows.append({true, BatchQueueDayGroups::header(group.key, today, currentLanguage()), int(group.items.size()), {}});
        for (const BatchImageItem& item : group.items) _rows.append({false, {}, 0, item});
    }
    endResetModel();
}

int BatchQueueListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant BatchQueueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const Row& row = _rows[index.row()];
    switch (role) {
        case IsHeaderRole: return row.isHeader;
        case ItemIdRole: return row.isHeader ? QVariant() : QVariant(row.item.id);
        case HeaderCountRole: return row.headerCount;
        case Qt::DisplayRole:
            if (row.isHeader) return QString(row.headerText + QLatin1Char(' ') + batch_queue_text::groupCount(row.headerCount));
            // Without parsed data there is no store name, so the item's id stands in.
            return row.item.parsedData ? row.item.parsedData->store : row.item.id;
        default: return {};
    }
}

// Headers are skipped but still counted, so the result is a model row, valid until the next
// setContents(). An unknown id gives -1.
int BatchQueueListModel::rowOf(const QString& id) const {
    for (int i = 0; i < _rows.size(); ++i)
        if (!_rows[i].isHeader && _rows[i].item.id == id) return i;
    return -1;
}

}  // namespace quillet
