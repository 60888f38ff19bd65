#pragma once

#include "base/result.h"
#include "models/income.h"

#include <QString>

#include <optional>

namespace quillet {

// What a move between ledgers needs of the personal incomes. Never throws:
// every error is a Failure without an exception.
class PersonalIncomeMovePort {
public:
    virtual ~PersonalIncomeMovePort() = default;

    // The live income, none when it is unknown or deleted.
    virtual Result<std::optional<Income>> getById(const QString& incomeId) = 0;
    // The ordinary soft delete, pushed.
    virtual Result<void> softDelete(const QString& incomeId) = 0;
    // Stores the moved income without pushing it; a live row of that id is
    // kept as it is (a retried move wrote it already).
    virtual Result<void> insertDeferred(const Income& income) = 0;
    // Pushes the stored row now.
    virtual Result<void> publishDeferred(const QString& incomeId) = 0;
    // Removes an unpublished moved row for good; "Rollback target missing"
    // when there was none.
    virtual Result<void> discardDeferred(const QString& incomeId) = 0;
};

}  // namespace quillet
