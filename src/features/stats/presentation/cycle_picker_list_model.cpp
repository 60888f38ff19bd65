/*
 * Serves the picker's tiles from a snapshot that setCycles replaces as a whole. Labels, selected
 * row and current cycle are refreshed together there, so data only looks values up, apart from the
 * key and the in-progress comparison.
 */
#include "features/stats/presentation/cycle_picker_list_model.h"

#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/cycle_picker_state.h"

namespace quillet {

void CyclePickerListModel::setCycles(QList<BudgetCycle> cycles, std::optional<BudgetCycle> current,
                                     const QDateTime& shownStart) {
    // The cycles, labels and selected row must change between begin and end of the reset, as views
    // must not read a half-replaced model.
    beginResetModel();
    _cycles = std::move(cycles);
    _current = std::move(current);
    // Searched in the new list, so it has to follow the assignment of _cycles.
    _selectedRow = CyclePickerState::selectedRow(_cycles, shownStart);
    const AppLanguage language = currentLanguage();
    _labels.clear();
    _labels.reserve(_cycles.size());
    for (const BudgetCycle& cycle : _cycles) _labels << formatCycleRange(cycle, language);
    endResetModel();
}

// A flat list: a valid parent is a tile, which has no children.
int CyclePickerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_cycles.size()); }

QVariant CyclePickerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _cycles.size()) return {};
    const BudgetCycle& cycle = _cycles.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return _labels.at(index.row());
        case ViewKeyRole: return viewKey(cycle);
        case InProgressRole: return _current && CyclePickerState::isSameCycle(*_current, cycle);
        case SelectedRole: return index.row() == _selectedRow;
        default: return {};
    }
}

int CyclePickerListModel::rowOf(const QString& key) const {
    for (int row = 0; row < _cycles.size(); ++row)
        if (viewKey(_cycles.at(row)) == key) return row;
    return -1;
}

QString CyclePickerListModel::viewKey(const BudgetCycle& cycle) { return QStringLiteral("cycle_picker_tile_") + cycle.cycleId(); }

}  // namespace quillet
