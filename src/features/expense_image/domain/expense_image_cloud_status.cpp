/*
 * Works out whether the backend still has a photo and for how many whole days. The purge mark and
 * the upload time are weighed together, with the expiry test first, so that the day count is
 * reached only for a copy still within its retention.
 */
#include "features/expense_image/domain/expense_image_cloud_status.h"

namespace quillet {

namespace {

constexpr qint64 kMicrosPerSecond = 1000 * 1000;
constexpr qint64 kMicrosPerDay = 24LL * 60 * 60 * kMicrosPerSecond;

Instant deletionOf(const Instant& uploadedAt) {
    return uploadedAt.addMicroseconds(ExpenseImageCloudStatus::kRetentionSeconds * kMicrosPerSecond);
}

}  // namespace

bool ExpenseImageCloudStatus::isLikelyExpired(const std::optional<Instant>& purgedAt,
                                              const std::optional<Instant>& uploadedAt, const Instant& now) {
    if (purgedAt) return true;
    // Strictly later: at the very instant of deletion the image is not yet expired and of reports
    // 0 days left.
    return uploadedAt && now > deletionOf(*uploadedAt);
}

std::optional<ExpenseImageCloudStatus> ExpenseImageCloudStatus::of(bool pushSessionActive,
                                                                   const std::optional<Instant>& purgedAt,
                                                                   const std::optional<Instant>& uploadedAt,
                                                                   const Instant& now) {
    if (!pushSessionActive) return std::nullopt;
    if (isLikelyExpired(purgedAt, uploadedAt, now)) return ExpenseImageCloudStatus{Kind::expired, 0};
    // Comes after the expiry test, so an image with a purge mark but no upload time reads as
    // expired, not as never uploaded.
    if (!uploadedAt) return ExpenseImageCloudStatus{Kind::notUploaded, 0};
    const qint64 remaining = deletionOf(*uploadedAt).microsecondsSinceEpoch() - now.microsecondsSinceEpoch();
    // Ten days and one hour after the upload, 49 days and 23 hours remain, which gives 49; the
    // last day shows as 0.
    const qint64 days = remaining / kMicrosPerDay;  // towards zero
    return ExpenseImageCloudStatus{Kind::daysLeft, static_cast<int>(days < 0 ? 0 : days)};
}

}  // namespace quillet
