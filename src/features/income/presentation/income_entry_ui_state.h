#pragma once

#include "models/income.h"
#include "models/income_category.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

struct IncomeEntryLoading {
    bool operator==(const IncomeEntryLoading&) const = default;
};

// The editable form of an income entry. A change is a copy with some
// fields replaced; the view model publishes each copy whole.
struct IncomeEntryReady {
    qint64 amount = 0;  // whole units; up to ten digits
    QString categoryId;  // empty: none chosen
    QDateTime date;
    QString source;  // as typed
    QString memo;    // as typed
    QList<IncomeCategory> categories;  // those of the entry's ledger
    bool isFixedIncome = false;        // as loaded; no intent changes it
    bool isSaving = false;             // a save or a delete is under way
    std::optional<QString> errorMessage;
    // The personal income's id, or in a shared ledger the shared income's cloud id.
    std::optional<QString> editingIncomeId;
    std::optional<Income> originalIncome;  // the personal income as loaded
    std::optional<QString> sharedGroupId;  // none or empty: the personal ledger

    // The chosen category among those offered; none when it is not among them.
    std::optional<IncomeCategory> selectedCategory() const;
    bool isSharedMode() const { return sharedGroupId && !sharedGroupId->isEmpty(); }
    bool canSave() const { return amount > 0 && !categoryId.isEmpty(); }

    bool operator==(const IncomeEntryReady&) const = default;
};

struct IncomeEntrySaved {
    QString savedIncomeId;  // empty for a new shared income
    QDateTime savedDate;
    bool wasDeleted = false;
    bool operator==(const IncomeEntrySaved&) const = default;
};

// The income to edit could not be read ("Income not found").
struct IncomeEntryError {
    QString message;
    bool operator==(const IncomeEntryError&) const = default;
};

using IncomeEntryUiState = std::variant<IncomeEntryLoading, IncomeEntryReady, IncomeEntrySaved, IncomeEntryError>;

}  // namespace quillet
