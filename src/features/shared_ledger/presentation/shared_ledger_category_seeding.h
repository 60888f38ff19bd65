#pragma once

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// Writes the seven default expense categories, named in `languageCode`
// ("ko", "ja", else English), into a new group, refreshing from the backend
// first; the repository writes them only into a group that never had a
// category. A non-empty list makes both category families of the group load
// again. Failures are logged, never shown, and never undo the creation.
QCoro::Task<void> ensureSharedLedgerCategorySeeds(ProviderContainer& container, QString groupId, QString languageCode);

}  // namespace quillet
