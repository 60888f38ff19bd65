/*
 * Turns a number into the name of its class by walking a short table of upper bounds; both public
 * functions differ only in their table and in the name for values beyond it.
 */
#include "services/analytics/analytics_buckets.h"

#include <array>
#include <utility>

namespace quillet {

namespace {
// Bounds are inclusive and must ascend, since the first match wins: 5'000 gives "1k-5k", 5'001
// gives "5k-10k". Zero and negatives share "0".
template <std::size_t N>
QString bucketOf(qint64 value, const std::array<std::pair<qint64, const char*>, N>& upperBounds, const char* above) {
    if (value <= 0) return QStringLiteral("0");
    for (const auto& [upper, name] : upperBounds) {
        if (value <= upper) return QString::fromLatin1(name);
    }
    return QString::fromLatin1(above);
}
}  // namespace

QString amountBucket(qint64 amount) {
    static constexpr std::array<std::pair<qint64, const char*>, 8> bounds{{
        {1'000, "0-1k"},
        {5'000, "1k-5k"},
        {10'000, "5k-10k"},
        {30'000, "10k-30k"},
        {50'000, "30k-50k"},
        {100'000, "50k-100k"},
        {300'000, "100k-300k"},
        {500'000, "300k-500k"},
    }};
    return bucketOf(amount, bounds, "500k+");
}

QString lengthBucket(qint64 characters) {
    static constexpr std::array<std::pair<qint64, const char*>, 5> bounds{{
        {50, "1-50"},
        {200, "51-200"},
        {500, "201-500"},
        {1'000, "501-1000"},
        {2'000, "1001-2000"},
    }};
    return bucketOf(characters, bounds, "2000+");
}

}  // namespace quillet
