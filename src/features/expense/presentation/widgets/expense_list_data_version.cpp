/*
 * Keeps one version number as a child object of a widget; a view finds it by walking up its
 * parents and hears of changes through dataVersionChanged.
 */
#include "features/expense/presentation/widgets/expense_list_data_version.h"

#include <QWidget>

namespace quillet {

ExpenseListDataVersion* ExpenseListDataVersion::install(QWidget* holder, int dataVersion) {
    // Direct children only: a search through all descendants could return the carrier of a list
    // nested inside this holder.
    if (auto* kept = holder->findChild<ExpenseListDataVersion*>(QString(), Qt::FindDirectChildrenOnly)) {
        kept->setDataVersion(dataVersion);
        return kept;
    }
    return new ExpenseListDataVersion(holder, dataVersion);
}

ExpenseListDataVersion* ExpenseListDataVersion::of(const QWidget* view) {
    for (const QWidget* at = view; at; at = at->parentWidget())
        if (auto* carrier = at->findChild<ExpenseListDataVersion*>(QString(), Qt::FindDirectChildrenOnly)) return carrier;
    return nullptr;
}

std::optional<int> ExpenseListDataVersion::maybeOf(const QWidget* view) {
    const ExpenseListDataVersion* carrier = of(view);
    return carrier ? std::optional(carrier->dataVersion()) : std::nullopt;
}

void ExpenseListDataVersion::setDataVersion(int dataVersion) {
    if (dataVersion == _dataVersion) return;
    // Stored before the signal, so a slot that calls dataVersion() reads the new number.
    _dataVersion = dataVersion;
    Q_EMIT dataVersionChanged(dataVersion);
}

}  // namespace quillet
