/*
 * Serves a flat list of mixed rows to a view, with the fields of an entry behind roles; replacing
 * the entries resets the whole model, so indexes held from before are no longer valid.
 */
#include "widgets/category_rows_model.h"

namespace quillet {

void CategoryRowsModel::setEntries(QList<Entry> entries) {
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int CategoryRowsModel::rowOf(const QString& id) const {
    // Other kinds are skipped, so a band or hint with the same id does not match.
    for (int row = 0; row < _entries.size(); ++row)
        if (_entries[row].kind == Kind::tile && _entries[row].id == id) return row;
    return -1;
}

QVariant CategoryRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _entries.size()) return {};
    const Entry& entry = _entries.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return entry.text;
        case KindRole: return int(entry.kind);
        case IdRole: return entry.id;
        case IconRole: return entry.icon;
        case ReorderableRole: return entry.reorderable;
        case HeightRole: return entry.height;
        default: return {};
    }
}

}  // namespace quillet
