#pragma once

#include "platform/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class Preferences;

// The shared group each account last chose, kept in the preferences per
// user, so that a restart reopens the same shared ledger and two accounts on
// one machine keep their own choice. An empty id is never stored.
class SharedLedgerSelectionStore {
public:
    static inline const QString kKeyPrefix = QStringLiteral("shared_ledger_selected_group_id");

    explicit SharedLedgerSelectionStore(std::shared_ptr<Preferences> preferences);

    // The trimmed stored id; none when absent or blank.
    std::optional<QString> loadSelectedGroupId(const QString& userId) const;
    // Stores the trimmed id, or removes the key for a blank one. Throws when
    // the preferences file could not be written.
    void selectGroup(const QString& groupId, const QString& userId) const;
    void clear(const QString& userId) const;
    static QString keyFor(const QString& userId);

private:
    std::shared_ptr<Preferences> _preferences;
};

// Over the preferences of the container.
extern const Provider<SharedLedgerSelectionStore> sharedLedgerSelectionStoreProvider;

// The stored choice of one user, by user id; released when unwatched.
extern const FutureFamilyProvider<std::optional<QString>, QString> sharedLedgerSelectedGroupIdProvider;

}  // namespace quillet
