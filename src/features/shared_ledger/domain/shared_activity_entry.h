#pragma once

#include "base/json.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillet {

// What a member did to a shared expense, in the order of the wire words.
enum class SharedActivityAction { added, edited, deleted, movedIn, movedOut };

// "added", "edited", "deleted", "moved_in", "moved_out".
QString sharedActivityActionWire(SharedActivityAction action);
// The five words exactly (letter case counts); anything else none.
std::optional<SharedActivityAction> sharedActivityActionFromWire(const std::optional<QString>& word);
// "SharedActivityAction.movedIn".
QString toString(SharedActivityAction action);

// One row of a group's activity log as read.
struct SharedActivityEntry {
    QString id;
    QString actorUserId;
    SharedActivityAction action = SharedActivityAction::added;
    std::optional<QString> summaryStore;
    std::optional<double> summaryAmount;
    Instant createdAt;  // local time

    // None for a row to skip: an unknown action, a blank id, group or actor,
    // an unreadable creation time. A value of the wrong kind throws.
    static std::optional<SharedActivityEntry> fromRow(const Json& row);

    bool operator==(const SharedActivityEntry&) const = default;
};

}  // namespace quillet
