#pragma once

#include "platform/state/provider.h"

#include <QString>

#include <memory>

namespace quillet {

class Preferences;

// Whether expense lists show receipt thumbnails. Read once from the
// preferences and kept for the life of the window; nothing in this program
// changes it, but a value stored by other means is honoured.
class ExpenseImagePreviewNotifier {
public:
    static inline const QString kPreferenceKey = QStringLiteral("expense_image_preview_enabled");

    // On when the store is missing or holds no value.
    explicit ExpenseImagePreviewNotifier(const std::shared_ptr<Preferences>& preferences);

    bool enabled() const { return _enabled; }

private:
    bool _enabled;
};

extern const Provider<const ExpenseImagePreviewNotifier> expenseImagePreviewProvider;

}  // namespace quillet
