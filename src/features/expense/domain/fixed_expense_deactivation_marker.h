#pragma once

#include "core/time/instant.h"
#include "features/expense/domain/linked_expense_records.h"
#include "models/fixed_expense.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class Preferences;

// What a template was like when it was found switched off: kept in the
// preferences under "fixed_expense_deactivated_at.<id>" until it is switched
// on again, so that the restore can tell the user's edits from values that
// still follow the template. Both editions read and write it.
struct FixedExpenseDeactivationMarker {
    QString at;  // local ISO-8601 text without a zone
    std::optional<FixedExpenseDeactivationSnapshot> snapshot;

    static QString keyFor(const QString& fixedExpenseId);
    // The template's values at `at`; "other" for a template without a category.
    static FixedExpenseDeactivationMarker of(const FixedExpense& fixedExpense, const Instant& at);
    // A text that is not such a JSON object is a marker whose moment is the
    // whole text and which has no snapshot.
    static FixedExpenseDeactivationMarker parse(const QString& text);
    // {"at", "store", "amount" (a real: 500.0), "categoryId", "paymentDay"}.
    QString toText() const;

    bool operator==(const FixedExpenseDeactivationMarker&) const = default;
};

// The markers in the preferences store. Store errors are swallowed: without
// a store, or when it cannot be read, there is no marker.
class FixedExpenseDeactivationMarkers {
public:
    explicit FixedExpenseDeactivationMarkers(std::shared_ptr<Preferences> preferences);

    std::optional<FixedExpenseDeactivationMarker> read(const QString& fixedExpenseId) const;
    void write(const QString& fixedExpenseId, const FixedExpenseDeactivationMarker& marker);
    void clear(const QString& fixedExpenseId);

private:
    std::shared_ptr<Preferences> _preferences;
};

}  // namespace quillet
