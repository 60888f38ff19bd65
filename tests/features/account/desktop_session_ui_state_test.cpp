/*
 * Pins down the text forms and the equality of the session and account states, which other tests
 * rely on when they compare states as strings. The states are built directly, without a model or a
 * backend, so a failure here points to the value types themselves. It also covers maybeWhen, which
 * picks a handler by state and otherwise uses a fallback.
 */
#include "features/account/domain/account_ui_state.h"
#include "features/account/domain/desktop_session_ui_state.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(DesktopSessionUiStateTest, TextFormsAndEquality) {
    // Single-digit month, hour and minute show that the text pads them to two digits. The time is
    // local, so the expected text has no zone suffix.
    const QDateTime expiry(QDate(2025, 3, 10), QTime(9, 5));
    const auto session = std::make_shared<const DesktopSessionEntity>();
    struct Case {
        DesktopSessionUiState state;
        const char* text;
    };
    const Case cases[] = {
        {DesktopSessionUiState::loading(), "DesktopSessionUiState.loading()"},
        {DesktopSessionUiState::needsLogin(true), "DesktopSessionUiState.needsLogin(sessionExpired: true)"},
        {DesktopSessionUiState::needsLogin(false), "DesktopSessionUiState.needsLogin(sessionExpired: false)"},
        {DesktopSessionUiState::needsActivation(), "DesktopSessionUiState.needsActivation()"},
        {DesktopSessionUiState::needsMobileOnboarding(), "DesktopSessionUiState.needsMobileOnboarding()"},
        {DesktopSessionUiState::waitingForApproval(QStringLiteral("123456"), expiry),
         "DesktopSessionUiState.waitingForApproval(pairingCode: 123456, expiresAt: 2025-03-10T09:05:00.000)"},
        {DesktopSessionUiState::waitingForActivation(), "DesktopSessionUiState.waitingForActivation()"},
        {DesktopSessionUiState::active(session), "DesktopSessionUiState.active(session: Instance of 'DesktopSessionEntity')"},
        {DesktopSessionUiState::error(QStringLiteral("boom")), "DesktopSessionUiState.error(message: boom)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(cases[i].state.toString(), QString::fromUtf8(cases[i].text));
        // Compares each state with all nine, itself included, so equality has to hold on the
        // diagonal and nowhere else. The two needsLogin rows differ in their flag alone and must
        // still be unequal.
        for (size_t j = 0; j < std::size(cases); ++j) EXPECT_EQ(cases[i].state == cases[j].state, i == j);
    }
    // The same instant in another zone is the same expiry; the same row read twice is two sessions.
    EXPECT_EQ(DesktopSessionUiState::waitingForApproval(QStringLiteral("1"), expiry),
              DesktopSessionUiState::waitingForApproval(QStringLiteral("1"), expiry.toUTC()));
    // The copy has the same contents but another address, so active states are compared by which
    // session object they hold and not by its fields.
    EXPECT_NE(DesktopSessionUiState::active(std::make_shared<const DesktopSessionEntity>(*session)),
              DesktopSessionUiState::active(session));
}

TEST(DesktopSessionUiStateTest, MaybeWhenFallsBackForMissingHandlers) {
    // Just one handler is set; the rest stay empty, and a state that lands on an empty one must go
    // to the fallback and not call it.
    DesktopSessionUiState::Handlers<QString> onlyActive;
    onlyActive.active = [](const auto&) { return QStringLiteral("active"); };
    const auto orElse = [] { return QStringLiteral("other"); };
    EXPECT_EQ(DesktopSessionUiState::error(QStringLiteral("x")).maybeWhen<QString>(onlyActive, orElse), QStringLiteral("other"));
    EXPECT_EQ(DesktopSessionUiState::active(std::make_shared<const DesktopSessionEntity>()).maybeWhen<QString>(onlyActive, orElse),
              QStringLiteral("active"));
}

TEST(AccountUiStateTest, TextForms) {
    // Filled by position: id, email, display name, avatar and provider. The missing avatar must be
    // written as null in the text.
    const AccountEntity account{QStringLiteral("u1"), QStringLiteral("a@x.com"), QStringLiteral("Kim"), std::nullopt, AuthProvider::kakao};
    EXPECT_EQ(accountUiStateText(AccountLoading{}), QStringLiteral("AccountUiState.loading()"));
    EXPECT_EQ(accountUiStateText(AccountNotLinked{}), QStringLiteral("AccountUiState.notLinked()"));
    EXPECT_EQ(accountUiStateText(AccountLinked{account}),
              QStringLiteral("AccountUiState.linked(account: AccountEntity(id: u1, email: a@x.com, displayName: Kim, "
                             "avatarUrl: null, provider: AuthProvider.kakao))"));
    // Both sides are wrapped in the common state type, since the two alternatives are different
    // types on their own.
    EXPECT_NE(AccountUiState(AccountLinked{account}), AccountUiState(AccountNotLinked{}));
}

}  // namespace
}  // namespace quillet
