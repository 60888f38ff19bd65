#pragma once

#include "features/expense_image/presentation/widgets/expense_image_section.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <functional>

namespace quillet {

// The receipt card of an edited shared-ledger expense. Deleting the image
// in its viewer saves the row without it first; when that save fails the
// card keeps the image and the screen says so.
class SharedReceiptImageSection : public ExpenseImageSection {
    Q_OBJECT
public:
    // `onRemoved` runs once the image is gone, so the owner drops it from its copy.
    SharedReceiptImageSection(ProviderContainer& container, const SharedExpense& expense, std::function<void()> onRemoved,
                              QWidget* parent = nullptr);
};

}  // namespace quillet
