#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quillet {

// The kind of a feedback message. The wire value goes out as "type" in the
// request body and in analytics; for all three it equals the name.
enum class AppFeedbackType { feature, improvement, bug };

inline constexpr std::array<AppFeedbackType, 3> kAppFeedbackTypes = {AppFeedbackType::feature, AppFeedbackType::improvement,
                                                                    AppFeedbackType::bug};
inline constexpr AppFeedbackType kDefaultFeedbackType = AppFeedbackType::feature;

inline QString wireValueOf(AppFeedbackType type) {
    switch (type) {
    case AppFeedbackType::feature: return QStringLiteral("feature");
    case AppFeedbackType::improvement: return QStringLiteral("improvement");
    case AppFeedbackType::bug: return QStringLiteral("bug");
    }
    return QStringLiteral("feature");
}

inline int positionOf(AppFeedbackType type) { return static_cast<int>(type); }

inline std::optional<AppFeedbackType> feedbackTypeFromWire(const QString& wire) {
    for (AppFeedbackType type : kAppFeedbackTypes)
        if (wireValueOf(type) == wire) return type;
    return std::nullopt;
}

}  // namespace quillet
