/*
 * Checks the rules that decide which actions one member may take on another, and how the acting
 * role is found in a member list. The rules are static functions over plain values, so the tests
 * need neither widgets nor a backend. An empty optional stands for an acting role that is not
 * known.
 */
#include "features/shared_ledger/domain/shared_ledger_member_rules.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The user id comes from the role, so two rows with the same role also share an id. The current
// user is marked by the flag alone.
SharedLedgerMember memberWithRole(const QString& role, bool self = false) {
    SharedLedgerMember member;
    member.userId = QStringLiteral("u-") + role;
    member.role = role;
    member.isCurrentUser = self;
    return member;
}

// Every acting role against every kind of target: which of change role (R),
// transfer ownership (T) and remove (X) the members sheet offers.
TEST(SharedLedgerMemberRulesTest, TheActionMatrix) {
    const std::optional<QString> none;
    // The letters are listed in the order in which the loop below appends them, R, T, X, because
    // the whole string is compared. An admin acting on a plain member yields "X", and an unknown
    // acting role yields nothing for any target listed.
    const struct {
        std::optional<QString> acting;
        SharedLedgerMember target;
        const char* offered;
    } cases[] = {
        {QStringLiteral("owner"), memberWithRole("owner"), ""},
        {QStringLiteral("owner"), memberWithRole("admin"), "RTX"},
        {QStringLiteral("owner"), memberWithRole("member"), "RTX"},
        {QStringLiteral("owner"), memberWithRole("owner", true), ""},
        {QStringLiteral("owner"), memberWithRole("viewer"), "TX"},  // an unknown word: no role flip, but not the owner
        {QStringLiteral("admin"), memberWithRole("owner"), ""},
        {QStringLiteral("admin"), memberWithRole("admin"), ""},
        {QStringLiteral("admin"), memberWithRole("member"), "X"},
        {QStringLiteral("admin"), memberWithRole("admin", true), ""},
        {QStringLiteral("admin"), memberWithRole("viewer"), ""},
        {QStringLiteral("member"), memberWithRole("owner"), ""},
        {QStringLiteral("member"), memberWithRole("admin"), ""},
        {QStringLiteral("member"), memberWithRole("member"), ""},
        {QStringLiteral("member"), memberWithRole("member", true), ""},
        {QStringLiteral("member"), memberWithRole("viewer"), ""},
        {none, memberWithRole("owner"), ""},
        {none, memberWithRole("admin"), ""},
        {none, memberWithRole("member"), ""},
        {none, memberWithRole("viewer"), ""},
    };
    for (const auto& c : cases) {
        QString offered;
        if (SharedLedgerMemberRules::canUpdateMemberRole(c.acting, c.target)) offered += u'R';
        if (SharedLedgerMemberRules::canTransferOwnership(c.acting, c.target)) offered += u'T';
        if (SharedLedgerMemberRules::canRemoveMember(c.acting, c.target)) offered += u'X';
        EXPECT_EQ(offered, QString::fromLatin1(c.offered))
            << c.acting.value_or(QStringLiteral("<none>")).toStdString() << " on " << c.target.role.toStdString()
            << (c.target.isCurrentUser ? " (self)" : "");
    }
}

TEST(SharedLedgerMemberRulesTest, TheCurrentRoleIsTheFirstFlaggedRow) {
    EXPECT_EQ(SharedLedgerMemberRules::currentMemberRole({memberWithRole("owner"), memberWithRole("member")}), std::nullopt);
    // Two rows carry the flag here, and the admin row wins because it comes first. With no flagged
    // row, or no rows at all, the answer is empty and not a default role.
    EXPECT_EQ(SharedLedgerMemberRules::currentMemberRole(
                  {memberWithRole("owner"), memberWithRole("admin", true), memberWithRole("member", true)}),
              QStringLiteral("admin"));
    EXPECT_EQ(SharedLedgerMemberRules::currentMemberRole({}), std::nullopt);
}

}  // namespace
}  // namespace quillet
