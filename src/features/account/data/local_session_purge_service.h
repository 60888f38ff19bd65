#pragma once

#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Preferences;

// Removes one account's personal data from this PC when it leaves: the
// immediate pushes stop, the user's tables are emptied, the receipt images
// are deleted, the in-memory caches (categories, AI usage) are forgotten,
// the record of whose rows these were is cleared and the session file (kept
// where no system credential store answers) is deleted. The preferences (device id,
// settings, analytics queue) and the backend's rows stay.
class LocalSessionPurgeService {
public:
    // The store that keeps the local data owner; start-up sets it.
    static void setPreferences(std::shared_ptr<Preferences> preferences);

    // Every step is guarded on its own: a failing step is logged and the next
    // one still runs. Never throws.
    static QCoro::Task<void> purge();

    // Called when a login completes, before the session is activated and
    // before anything is pushed: when the local rows belong to another
    // account they are purged first (the new login's session file stays);
    // then they are recorded as this user's.
    // True when a purge ran. Throws Error when the other account's rows
    // could not be removed.
    static QCoro::Task<bool> claimLocalDataFor(QString userId);
};

}  // namespace quillet
