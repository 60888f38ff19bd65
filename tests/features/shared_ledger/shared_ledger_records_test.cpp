/*
 * Checks how shared ledger records are read from JSON rows and what is derived from them: days
 * left before a purge, public names, invite links and activity entries. The tests share no state,
 * and each builds its rows inline. Two styles of refusal appear: the fromMap readers throw on a
 * required field that is missing or of the wrong type, while fromRow returns nothing for an
 * incomplete activity row and throws for an amount of the wrong type.
 */
#include "features/shared_ledger/domain/deleted_shared_ledger_group.h"
#include "features/shared_ledger/domain/shared_activity_entry.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"
#include "features/shared_ledger/domain/shared_ledger_invite.h"
#include "features/shared_ledger/domain/shared_ledger_invite_link.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/clock/fake_clock.h"

#include "build_config.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(SharedLedgerRecordsTest, RetentionDaysCountWholeDaysAndAWholeHourMore) {
    FakeClock clock;
    const Instant now = Instant::fromMicrosecondsSinceEpoch(clock.nowMicrosecondsSinceEpoch());
    constexpr qint64 kMinute = 60LL * 1'000'000;
    constexpr qint64 kHour = 60 * kMinute;
    constexpr qint64 kDay = 24 * kHour;
    struct Case {
        qint64 left;
        int days;
    };
    // Whole days count, and a remainder adds one more day once it holds a full hour. So 29 days
    // and 23 hours give 30, 29 days and 59 minutes stay at 29, and 5 hours give 1. Thirty minutes
    // give 0, and a purge time already past gives 0 too, not a negative number.
    const Case cases[] = {{29 * kDay + 23 * kHour, 30}, {29 * kDay + 59 * kMinute, 29}, {5 * kHour, 1},
                          {30 * kMinute, 0},            {-kMinute, 0},                  {0, 0}};
    for (const Case& c : cases) {
        // Both times come from one clock reading, so left is the exact distance to the purge.
        const DeletedSharedLedgerGroup group{QStringLiteral("g"), QStringLiteral("Trip"), now, now.addMicroseconds(c.left)};
        EXPECT_EQ(group.remainingRetentionDays(), c.days) << c.left / kMinute << " min";
    }
}

TEST(SharedLedgerRecordsTest, DeletedGroupsNeedTheirDeletionTimeAndDefaultTheirPurge) {
    const DeletedSharedLedgerGroup group = DeletedSharedLedgerGroup::fromMap(
        Json{{"id", "g1"}, {"name", "Trip"}, {"owner_user_id", "u"}, {"deleted_at", "2025-03-01T00:00:00Z"}});
    // The row has no purge time, so it is derived as 30 days after the deletion: 1 March leads to
    // 31 March.
    EXPECT_EQ(group.purgeAfterAt, *Instant::parse(u"2025-03-31T00:00:00Z"));
    // When both keys are present, group_id wins over id.
    EXPECT_EQ(DeletedSharedLedgerGroup::fromMap(Json{{"group_id", "g2"}, {"id", "x"}, {"group_name", "B"}, {"owner_user_id", "u"},
                                                     {"deleted_at", "2025-03-01T00:00:00Z"}})
                  .id,
              "g2");
    try {
        DeletedSharedLedgerGroup::fromMap(Json{{"id", "g1"}, {"name", "Trip"}, {"owner_user_id", "u"}, {"deleted_at", "soon"}});
        // Reached just when nothing was thrown, so a reader that accepts the bad date cannot pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const std::exception& error) {
        // The field is present here but unreadable, and it gets the same message as a missing one.
        EXPECT_STREQ(error.what(), "Deleted shared ledger row is missing deleted_at");
    }
    // A number is not converted to an id; the row is refused.
    EXPECT_ANY_THROW(DeletedSharedLedgerGroup::fromMap(
        Json{{"id", "g1"}, {"name", "Trip"}, {"owner_user_id", 7}, {"deleted_at", "2025-03-01T00:00:00Z"}}));
}

TEST(SharedLedgerRecordsTest, MemberNamesAndTheirTypeChecks) {
    struct Case {
        Json row;
        QString shown;
    };
    // The part of an email before the @ is shown, so the full address stays out of view. A leading
    // @ has nothing before it, and the name is kept whole. A blank or absent name falls back to
    // the first eight characters of the user id with an ellipsis, and a short id such as abcd is
    // shown uncut.
    const Case cases[] = {
        {Json{{"user_id", "abcdefghijk"}, {"display_name", "kim.minsu@example.com"}}, "kim.minsu"},
        {Json{{"user_id", "abcdefghijk"}, {"display_name", "@minsu"}}, "@minsu"},
        {Json{{"user_id", "abcdefghijk"}, {"display_name", "   "}}, "abcdefgh…"},
        {Json{{"user_id", "abcdefghijk"}, {"email", "lee@example.com"}}, "lee"},
        {Json{{"user_id", "abcdefghijk"}}, "abcdefgh…"},
        {Json{{"user_id", "abcd"}}, "abcd"},
    };
    for (const Case& c : cases) EXPECT_EQ(SharedLedgerMember::fromMap(c.row).publicDisplayName(), c.shown) << c.row.dump();

    const SharedLedgerMember member = SharedLedgerMember::fromMap(Json{{"user_id", "u1"}, {"is_current_user", true}});
    EXPECT_EQ(member.role, "member");
    EXPECT_TRUE(member.isCurrentUser);
    // One row without the required user id, then three with a value of the wrong type; the text
    // "yes" does not count as a flag.
    for (const Json& bad : {Json{{"display_name", "x"}}, Json{{"user_id", "u"}, {"role", 1}}, Json{{"user_id", "u"}, {"email", 2}},
                            Json{{"user_id", "u"}, {"is_current_user", "yes"}}})
        EXPECT_ANY_THROW(SharedLedgerMember::fromMap(bad)) << bad.dump();
}

TEST(SharedLedgerRecordsTest, GroupsInvitesAndTheInviteLink) {
    // The last two times are unreadable on purpose. They are optional, so they end up empty,
    // whereas the numeric name further down makes the reader throw.
    const SharedLedgerGroup group = SharedLedgerGroup::fromMap(
        Json{{"id", "g"}, {"name", "Home"}, {"owner_user_id", "u"}, {"created_at", "2025-03-01T09:00:00Z"}, {"updated_at", "later"},
             {"deleted_at", 5}});
    EXPECT_EQ(group.status, "active");
    EXPECT_EQ(group.createdAt, Instant::parse(u"2025-03-01T09:00:00Z"));
    EXPECT_FALSE(group.updatedAt);
    EXPECT_FALSE(group.deletedAt);
    EXPECT_ANY_THROW(SharedLedgerGroup::fromMap(Json{{"id", "g"}, {"name", 3}, {"owner_user_id", "u"}}));

    const Json invite{{"invite_code", "ab12cd"}, {"group_name", "Home"}, {"group_id", "g"}, {"expires_at", "2025-03-08T00:00:00Z"}};
    EXPECT_EQ(SharedLedgerInvite::fromMap(invite), (SharedLedgerInvite{QStringLiteral("ab12cd"), QStringLiteral("Home")}));
    // The expiry plays no part in the comparison above, yet an unreadable one rejects the whole
    // invite and is quoted in the message.
    Json badDate = invite;
    badDate["expires_at"] = "next week";
    try {
        SharedLedgerInvite::fromMap(badDate);
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Invalid shared ledger invite date: next week");
    }
    // The code is trimmed and put in upper case before it joins the path.
    EXPECT_EQ(sharedLedgerInviteLink(QStringLiteral("  ab12cd ")), QString::fromUtf8(build::kWebHost) + "/invite/AB12CD");
    EXPECT_TRUE(sharedLedgerInviteLink(QStringLiteral("x")).startsWith("https://"));
}

TEST(SharedLedgerRecordsTest, ActivityRowsReadOnlyTheFiveWordsAndSkipIncompleteRows) {
    const Json base{{"id", " a1 "}, {"group_id", "g"}, {"actor_user_id", " u1 "}, {"action", "moved_in"},
                    {"summary_store", " Mart "}, {"summary_amount", 1200}, {"created_at", "2025-03-01T00:00:00Z"}};
    const std::optional<SharedActivityEntry> entry = SharedActivityEntry::fromRow(base);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->action, SharedActivityAction::movedIn);
    EXPECT_EQ(entry->id, "a1");
    EXPECT_EQ(entry->actorUserId, "u1");
    EXPECT_EQ(entry->summaryStore, "Mart");
    EXPECT_EQ(entry->summaryAmount, 1200.0);
    // The row's time is in UTC, but the entry holds it converted out of UTC.
    EXPECT_FALSE(entry->createdAt.isUtc());
    EXPECT_EQ(toString(SharedActivityAction::movedOut), "SharedActivityAction.movedOut");

    // Each pair spoils one field of the good row. Action words must match exactly, so Moved_In is
    // not moved_in, and an id of blanks counts as missing.
    const std::pair<const char*, Json> skipped[] = {{"action", "Moved_In"}, {"action", "renamed"}, {"action", nullptr},
                                                     {"actor_user_id", "  "}, {"id", ""},          {"created_at", "yesterday"}};
    for (const auto& [key, value] : skipped) {
        Json row = base;
        row[key] = value;
        EXPECT_FALSE(SharedActivityEntry::fromRow(row)) << key << " " << value.dump();
    }
    Json wrongKind = base;
    // The digits are quoted, so this is text and not a number: a wrong type throws, where an
    // incomplete row is just skipped.
    wrongKind["summary_amount"] = "1200";
    EXPECT_ANY_THROW(SharedActivityEntry::fromRow(wrongKind));
}

}  // namespace
}  // namespace quillet
