#pragma once

#include "core/time/instant.h"

#include <optional>

namespace quillet {

// What the receipt card says about the backend's copy of a photo. The
// backend deletes stored images 60 days after their upload.
struct ExpenseImageCloudStatus {
    enum class Kind { expired, notUploaded, daysLeft };

    static constexpr qint64 kRetentionSeconds = 60LL * 24 * 60 * 60;

    Kind kind = Kind::notUploaded;
    int daysLeft = 0;  // whole days until the deletion, never below 0

    // Purged, or uploaded more than 60 days before `now`.
    static bool isLikelyExpired(const std::optional<Instant>& purgedAt, const std::optional<Instant>& uploadedAt,
                                const Instant& now);
    // None while the personal push session is off (nothing is uploaded then).
    static std::optional<ExpenseImageCloudStatus> of(bool pushSessionActive, const std::optional<Instant>& purgedAt,
                                                     const std::optional<Instant>& uploadedAt, const Instant& now);

    bool operator==(const ExpenseImageCloudStatus&) const = default;
};

}  // namespace quillet
