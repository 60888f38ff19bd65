#pragma once

#include "features/budget/domain/budget_cycle.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include <optional>

namespace quillet {

// The tiles of the cycle picker, one row per cycle in the order given
// (newest first): its label, its view key, whether it is the cycle in
// progress and whether it has the selected look.
class CyclePickerListModel : public QAbstractListModel {
public:
    enum Role { ViewKeyRole = Qt::UserRole + 1, InProgressRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    void setCycles(QList<BudgetCycle> cycles, std::optional<BudgetCycle> current, const QDateTime& shownStart);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const BudgetCycle& cycleAt(int row) const { return _cycles.at(row); }
    int selectedRow() const { return _selectedRow; }
    // The row whose view key is `viewKey` ("cycle_picker_tile_2025-04-01"); -1 for none.
    int rowOf(const QString& viewKey) const;
    // "cycle_picker_tile_" and the cycle's id.
    static QString viewKey(const BudgetCycle& cycle);

private:
    QList<BudgetCycle> _cycles;
    QStringList _labels;  // formatted once: a long history is painted often
    std::optional<BudgetCycle> _current;
    int _selectedRow = -1;
};

}  // namespace quillet
