#pragma once

#include "platform/prefs/preferences.h"

#include <optional>

namespace quillet {

class Database;

// Which account the personal rows of the local database belong to. Recorded
// when a login completes and after each successful pull, cleared by the
// local purge. Pushing dirty rows while another account is signed in would
// hand one person's ledger to another, so the push checks it first.
//
// The owner lives with the data, in the sync bookkeeping (`sync_user_id` of
// the `sync_meta` row), and in the preferences, kept in step: a preferences
// file lost or set aside no longer forgets whose rows these are. Without a
// database (tests of the preferences alone) only the preference counts.
class LocalDataOwner {
public:
    static inline const QString kKey = QStringLiteral("local_data_owner_user_id");

    // The database's record first, then the preference's.
    static std::optional<QString> read(const Preferences& preferences, Database* database = nullptr);
    static void record(Preferences& preferences, Database* database, const QString& userId);
    static void record(Preferences& preferences, const QString& userId) { record(preferences, nullptr, userId); }
    static void clear(Preferences& preferences, Database* database = nullptr);

    // True when the rows may be pushed for this user: this user owns them, or
    // nobody does and there is nothing to hand over (no dirty row). Unsent
    // rows with no recorded owner are kept back like another's.
    static bool belongsTo(const Preferences& preferences, Database* database, const QString& userId);
    static bool belongsTo(const Preferences& preferences, const QString& userId) { return belongsTo(preferences, nullptr, userId); }

    // Rows whose owner would matter: unsent changes.
    static bool holdsAccountData(Database& database);
};

}  // namespace quillet
