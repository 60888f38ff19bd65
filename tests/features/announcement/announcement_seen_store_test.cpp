/*
 * Checks what the seen store remembers about announcement posts and how that decides on badges,
 * banners and startup popups. The tests build posts from JSON, ask the store, mark something as
 * seen, dismissed or shown, and ask again after moving the fake clock or reopening the store.
 * Records lie in a preferences file that outlasts a reopen, while the set of popups shown in the
 * current run is held by the test and cleared by hand. Several checks stand exactly on a time
 * limit, so the order of clock steps and marks matters.
 */
#include "features/announcement/domain/announcement_seen_store.h"

#include "base/json.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;

// The store over a preferences file and the fake clock; `reopen` starts a
// new run on the same file.
class AnnouncementSeenStoreTest : public ::testing::Test {
protected:
    AnnouncementSeenStoreTest() { reopen(); }
    // Preferences and store are both replaced, so nothing held in memory carries over and an
    // answer after this rests on the file. The clock keeps its time.
    void reopen() {
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")));
        store = std::make_unique<AnnouncementSeenStore>(preferences);
    }
    qint64 nowMs() const { return clock.nowMillisecondsSinceEpoch(); }
    // Fields override the default id and slug. Posts made without an id share "p1", and with it
    // their records at the same revision.
    static AppContentPost post(Json fields) {
        Json object{{"id", "p1"}, {"slug", "s1"}};
        for (auto it = fields.begin(); it != fields.end(); ++it) object[it.key()] = it.value();
        return AppContentPost::fromJson(object);
    }
    // Milliseconds are kept so that a post dated at the baseline parses back to exactly that
    // instant.
    static std::string atMs(qint64 ms) { return toStd(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)); }

    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<AnnouncementSeenStore> store;
};

TEST_F(AnnouncementSeenStoreTest, TheBadgeShowsPostsPublishedAfterTheBaselineUntilTheirDetailIsOpened) {
    // Dated a minute ahead of the fake now, which puts it one minute after the baseline the first
    // question sets.
    const AppContentPost later = post({{"published_at", atMs(nowMs() + kMinuteMs)}});
    // First use: no baseline yet, so no badge, and the baseline is now.
    EXPECT_FALSE(store->isBadgeVisible(later));
    // Asking is enough to write the baseline; no separate seed call came before.
    EXPECT_EQ(preferences->getInt(AnnouncementSeenStore::badgeBaselineKey), nowMs());
    const qint64 baseline = nowMs();
    // With the hour gone by, the post lies 59 minutes back. A baseline taken anew at each question
    // would now be later than the post and hide the badge.
    clock.advance(kHourMs);
    EXPECT_TRUE(store->isBadgeVisible(later));
    // The comparison is strict: a post as old as the baseline counts as already there.
    EXPECT_FALSE(store->isBadgeVisible(post({{"published_at", atMs(baseline)}}))) << "exactly at the baseline";
    // One millisecond past the baseline would be enough for a badge, so it is the payload flag
    // that hides it.
    EXPECT_FALSE(store->isBadgeVisible(post({{"published_at", atMs(baseline + 1)}, {"payload", {{"show_badge", false}}}})));
    // Without a publishing time there is nothing to compare with the baseline, and the answer is
    // no badge.
    EXPECT_FALSE(store->isBadgeVisible(post({{"id", "undated"}})));
    // The seed never moves a stored baseline.
    EXPECT_TRUE(store->seedBadgeBaselineIfAbsent());
    // An hour has passed, so a seed that overwrote the value would leave baseline + 3,600,000
    // here.
    EXPECT_EQ(preferences->getInt(AnnouncementSeenStore::badgeBaselineKey), baseline);

    ASSERT_TRUE(store->markDetailSeen(later));
    EXPECT_FALSE(store->isBadgeVisible(later));
    reopen();
    EXPECT_FALSE(store->isBadgeVisible(later)) << "the record survives a restart";
    // Same id and publishing time as the post just seen; the revision alone makes the difference,
    // because it is part of the record's key.
    EXPECT_TRUE(store->isBadgeVisible(post({{"published_at", atMs(baseline + kMinuteMs)}, {"display_revision", 2}})))
        << "a raised revision starts afresh";
    // The id and then the revision end the key, and a post without a revision counts as 1. Records
    // are found again by this text, so another format would forget those already stored.
    EXPECT_EQ(AnnouncementSeenStore::detailSeenKey(later), "app_content:detail_seen:v1:p1:1");
}

TEST_F(AnnouncementSeenStoreTest, BannerPoliciesAndTheExposureLimit) {
    // The two flags say whether the banner is still shown after a dismissal and after the detail
    // was opened.
    struct PolicyCase {
        const char* policy;
        bool afterDismiss;
        bool afterDetail;
    };
    const PolicyCase cases[] = {{"always", true, true},
                                {"hide_after_tap", false, true},
                                {"hide_after_detail", false, false},
                                {"hide_after_dismiss", false, true}};
    int serial = 0;
    for (const PolicyCase& policy : cases) {
        // Two posts per policy keep the actions apart: one is just dismissed, the other just
        // opened. The serial rises on the second, giving d0 and o0 up to d3 and o3.
        const AppContentPost dismissed = post({{"id", "d" + std::to_string(serial)}, {"banner_visibility_policy", policy.policy}});
        const AppContentPost opened = post({{"id", "o" + std::to_string(serial++)}, {"banner_visibility_policy", policy.policy}});
        EXPECT_TRUE(shouldShowDashboardBanner(dismissed, *store)) << policy.policy;
        store->dismissBanner(dismissed);
        store->markDetailSeen(opened);
        EXPECT_EQ(shouldShowDashboardBanner(dismissed, *store), policy.afterDismiss) << policy.policy << " dismissed";
        EXPECT_EQ(shouldShowDashboardBanner(opened, *store), policy.afterDetail) << policy.policy << " opened";
    }
    // "o2" is the post opened in the loop under hide_after_detail, the third case. Its record
    // belongs to revision 1, so revision 2 has none.
    const AppContentPost opened = post({{"id", "o2"}, {"banner_visibility_policy", "hide_after_detail"}, {"display_revision", 2}});
    EXPECT_TRUE(shouldShowDashboardBanner(opened, *store)) << "back with a raised revision";

    // One exposure day, whatever the policy: shown 23 h 59 min after the first showing, hidden at 24 h.
    const AppContentPost timed = post({{"id", "timed"}, {"payload", {{"expose_days", 1}}}});
    // The exposure time runs from the first showing and not from publishing, so a banner without a
    // first showing cannot have expired.
    EXPECT_FALSE(store->isBannerExposureExpired(timed)) << "never shown yet";
    store->markBannerFirstExposedIfAbsent(timed);
    clock.advance(23 * kHourMs + 59 * kMinuteMs);
    store->markBannerFirstExposedIfAbsent(timed);  // keeps the first time
    EXPECT_TRUE(shouldShowDashboardBanner(timed, *store));
    // Exactly 24 hours after the first mark, and the limit itself counts as expired. Had the
    // second mark restarted the time, just one minute would have passed and the banner would still
    // show.
    clock.advance(kMinuteMs);
    EXPECT_FALSE(shouldShowDashboardBanner(timed, *store));
}

TEST_F(AnnouncementSeenStoreTest, PopupFrequenciesAcrossRunsVersionsAndCooldowns) {
    const auto popup = [](const char* id, Json config) {
        config["enabled"] = true;
        return post({{"id", id}, {"popup", config}});
    };
    // Stands for one run of the application; the store reads and fills it, and clearing it plays a
    // restart.
    QSet<QString> run;
    // Asks and then marks, as a real showing does. A refusal marks nothing, so repeated attempts
    // do not move the start of a cooldown.
    const auto show = [&](const AppContentPost& p, const QString& version = QStringLiteral("1.0.0")) {
        if (!store->shouldShowPopup(p, version, run)) return false;
        store->markPopupShown(p, version, run);
        return true;
    };
    const AppContentPost once = popup("once", {{"frequency", "once"}});
    const AppContentPost every = popup("every", {{"frequency", "every_launch"}});
    const AppContentPost perVersion = popup("version", {{"frequency", "once_per_app_version"}});
    const AppContentPost daily = popup("daily", {{"frequency", "cooldown"}, {"cooldown_hours", 24}});
    // Zero hours could be read as no waiting at all; the checks below hold it to a single showing.
    const AppContentPost zeroCooldown = popup("zero", {{"frequency", "cooldown"}, {"cooldown_hours", 0}});
    const AppContentPost disabled = post({{"id", "off"}, {"popup", {{"enabled", false}, {"frequency", "every_launch"}}}});

    for (const AppContentPost* p : {&once, &every, &perVersion, &daily, &zeroCooldown}) EXPECT_TRUE(show(*p)) << p->id.toStdString();
    EXPECT_FALSE(show(disabled));
    // Entries are the id and the revision, so a raised revision would be another entry.
    EXPECT_TRUE(run.contains(QStringLiteral("every:1")));
    EXPECT_FALSE(show(every)) << "refused for the rest of the run";

    // The next start, 23 hours later.
    run.clear();
    // The cleared set and the reopened file together make a new start: refusals from here on come
    // from stored records.
    reopen();
    clock.advance(23 * kHourMs);
    EXPECT_FALSE(show(once));
    EXPECT_TRUE(show(every));
    EXPECT_FALSE(show(perVersion));
    // 23 of the 24 hours have passed.
    EXPECT_FALSE(show(daily));
    EXPECT_FALSE(show(zeroCooldown)) << "a cooldown of 0 is once";
    // A start after an update, another hour on.
    run.clear();
    // Together 24 hours since the first showing, which is enough: the cooldown ends at its limit,
    // not after it.
    clock.advance(kHourMs);
    // Its stored record names 1.0.0, so the new version finds none of its own.
    EXPECT_TRUE(show(perVersion, QStringLiteral("1.1.0")));
    EXPECT_TRUE(show(daily));
    EXPECT_FALSE(show(zeroCooldown));
    EXPECT_TRUE(preferences->contains(AnnouncementSeenStore::popupSeenForVersionKey(perVersion, QStringLiteral("1.1.0"))));
    // The version stands last in the key, so each version's showing has its own record.
    EXPECT_EQ(AnnouncementSeenStore::popupSeenForVersionKey(perVersion, QStringLiteral("1.1.0")), "app_content:popup_seen:v1:version:1:1.1.0");
}

}  // namespace
}  // namespace quillet
