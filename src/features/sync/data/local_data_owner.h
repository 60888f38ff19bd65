#pragma once

#include "platform/prefs/preferences.h"

#include <optional>

namespace quillet {

// Which account the personal rows of the local database belong to. Recorded
// when a login completes and after each successful pull, cleared by the
// local purge. Pushing dirty rows while another account is signed in would
// hand one person's ledger to another, so the push checks it first.
class LocalDataOwner {
public:
    static inline const QString kKey = QStringLiteral("local_data_owner_user_id");

    static std::optional<QString> read(const Preferences& preferences) {
        auto owner = preferences.getString(kKey);
        if (owner && owner->isEmpty()) return std::nullopt;
        return owner;
    }
    static void record(Preferences& preferences, const QString& userId) { preferences.setString(kKey, userId); }
    static void clear(Preferences& preferences) { preferences.remove(kKey); }

    // True when the rows may be pushed for this user: nobody owns them yet,
    // or this user does.
    static bool belongsTo(const Preferences& preferences, const QString& userId) {
        const auto owner = read(preferences);
        return !owner || *owner == userId;
    }
};

}  // namespace quillet
