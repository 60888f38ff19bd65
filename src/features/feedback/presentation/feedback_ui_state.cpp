/*
 * Lets the form read its draft without knowing which variant is held. The getters for type,
 * message, e-mail and consent share one visitor, which takes the member from the three variants
 * that carry a draft and gives a fallback for the submitted one. The send check builds on the
 * message getter.
 */
#include "features/feedback/presentation/feedback_ui_state.h"

#include "features/feedback/domain/feedback_error_codes.h"

namespace quillet {

namespace {

// The draft members of the variants that have them.
template <typename T, typename F>
T draftMember(const FeedbackUiState::Variant& variant, F&& member, T fallback) {
    return std::visit(
        [&](const auto& state) -> T {
            using S = std::decay_t<decltype(state)>;
            // Decided at compile time, so the callers' generic lambdas are not instantiated for
            // the submitted variant, which has no draft members to read.
            if constexpr (std::is_same_v<S, FeedbackUiSubmitted>) {
                return fallback;
            } else {
                return member(state);
            }
        },
        variant);
}

}  // namespace

AppFeedbackType FeedbackUiState::currentType() const {
    return draftMember(_variant, [](const auto& state) { return state.type; }, kDefaultFeedbackType);
}

QString FeedbackUiState::currentMessage() const {
    return draftMember(_variant, [](const auto& state) { return state.message; }, QString());
}

QString FeedbackUiState::currentContactEmail() const {
    return draftMember(_variant, [](const auto& state) { return state.contactEmail; }, QString());
}

bool FeedbackUiState::currentContactConsent() const {
    return draftMember(_variant, [](const auto& state) { return state.contactConsent; }, false);
}

std::optional<QString> FeedbackUiState::currentErrorCode() const {
    if (const auto* editing = std::get_if<FeedbackUiEditing>(&_variant)) return editing->errorCode;
    if (const auto* failure = std::get_if<FeedbackUiFailure>(&_variant)) return failure->errorCode;
    return std::nullopt;
}

bool FeedbackUiState::canSubmit() const {
    if (!is<FeedbackUiEditing>() && !is<FeedbackUiFailure>()) return false;
    // A message of five spaces counts as 0 here and cannot be sent, while the draft itself keeps
    // its spaces.
    const qsizetype length = currentMessage().trimmed().size();
    return length >= 1 && length <= feedback_errors::kMaxMessageLength;
}

}  // namespace quillet
