// The activity log of a group over the development backend: me owning the
// group, the partner (signed up by e-mail) a member.
#include "features/shared_ledger/shared_income_fixture.h"

#include "auth_service.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_activity_row.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_activity_screen.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Paths of the two requests the screen makes when it loads, the log rows and the group's member
// list. The tests use them both as fault prefixes and as filters on the backend's request log.
const QString kActivityPath = QStringLiteral("/rest/v1/sync_shared_activity");
const QString kMembersPath = QStringLiteral("/rest/v1/rpc/list_shared_ledger_members_v1");

// Control runs from a row written straight into the backend's table, through a screen built on the
// signed-in container, to the labels the tests read back. The fixture keeps one screen at a time,
// and the container has to outlive it.
class SharedLedgerActivityScreenTest : public SharedIncomeFixture {
protected:
    void SetUp() override {
        SharedIncomeFixture::SetUp();
        container = signedInContainer(prefsDir.path() + QStringLiteral("/prefs.json"));
    }
    // The screen was built on *container, so it goes before the container does.
    void TearDown() override {
        screen.reset();
        container.reset();
    }

    // One row of the log as the backend keeps it.
    void logEntry(const QString& id, const QString& actor, const char* action, const Json& store, const Json& amount, int minute) {
        // The row goes straight into the backend's table, not through a client. The minute is
        // padded to two digits, so 1 gives 2025-03-05T00:01:00Z and 12 gives 00:12:00Z; a higher
        // minute is a later entry, and it must stay below 60.
        backend().writeRow(QStringLiteral("sync_shared_activity"),
                           Json{{"id", toStd(id)}, {"group_id", toStd(group)}, {"actor_user_id", toStd(actor)}, {"action", action},
                                {"target_kind", "expense"}, {"summary_store", store}, {"summary_amount", amount},
                                {"created_at", toStd(QStringLiteral("2025-03-05T00:%1:00Z").arg(minute, 2, 10, QLatin1Char('0')))}});
    }
    // Opening again replaces the screen: the new one is built first, then the old one is
    // destroyed, so a reference from an earlier call dangles afterwards.
    SharedLedgerActivityScreen& open() {
        screen = std::make_unique<SharedLedgerActivityScreen>(*container, group);
        screen->resize(640, 800);
        screen->show();
        return *screen;
    }
    // Settled means no longer loading, so an error or an empty log counts as well; callers check
    // the body or the texts afterwards. False after ten seconds of loading.
    bool settled() {
        return processEventsUntil([&] { return screen->body() != SharedLedgerActivityScreen::Body::loading; }, 10000);
    }
    // isVisibleTo asks whether a label would show if the screen did, so labels hidden inside the
    // screen are left out whatever the window system does with the window itself.
    QStringList sentences() const {
        QStringList texts;
        for (QLabel* label : screen->findChildren<QLabel*>("shared_activity_sentence"))
            if (label->isVisibleTo(screen.get())) texts << label->text();
        return texts;
    }
    // Null when the current body has no footer, which is what the empty log is checked for.
    QLabel* footer() const { return screen->findChild<QLabel*>("shared_activity_footer"); }

    // Members are destroyed in reverse order, so the folder with the preferences file outlasts the
    // container that was given its path.
    TempDir prefsDir;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<SharedLedgerActivityScreen> screen;
};

// Holds one of the two requests and expects the other to be sent all the same, then swaps the
// roles. Loading them one after the other would fail one of the two cases.
TEST_F(SharedLedgerActivityScreenTest, BothRequestsGoOutBeforeEitherAnswers) {
    const struct {
        const char* what;
        QString held;
        QString other;
    } cases[] = {{"the log held", kActivityPath, kMembersPath}, {"the members held", kMembersPath, kActivityPath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one backend. Without this the first case's fault would still hold the
        // log, and its requests would push the counts to 2.
        backend().faults().clear();
        backend().requestLog().clear();
        backend().faults().inject({.kind = devbackend::FaultKind::timeout, .pathPrefix = c.held});
        open();
        // The held one never answers, so the other went out without waiting for it.
        EXPECT_TRUE(processEventsUntil(
            [&] { return backend().requestLog().count({}, c.other) == 1 && backend().requestLog().count({}, c.held) == 1; }, 5000));
        // One answer of the two is not enough to leave the loading body.
        EXPECT_EQ(screen->body(), SharedLedgerActivityScreen::Body::loading);
        screen.reset();
    }
    backend().faults().clear();
}

TEST_F(SharedLedgerActivityScreenTest, SentencesPerActionAndLanguage) {
    const auto formatter = container->read(currencyFormatterProvider);
    SharedActivityEntry entry;
    // The blanks around the store name are trimmed, and 1234.9 becomes 1,234: the fraction is cut
    // off, since rounding would give 1,235.
    entry.summaryStore = QStringLiteral("  Mart ");
    entry.summaryAmount = 1234.9;
    const QString summary = SharedLedgerActivityRow::summary(entry, *formatter);
    EXPECT_EQ(summary, QStringLiteral("Mart 1,234 원"));
    const struct {
        SharedActivityAction action;
        const char* ko;
        const char* ja;
        const char* en;
    } cases[] = {
        {SharedActivityAction::added, "Kim님이 Mart 1,234 원 추가", "KimさんがMart 1,234 원を追加", "Kim added Mart 1,234 원"},
        {SharedActivityAction::edited, "Kim님이 Mart 1,234 원 수정", "KimさんがMart 1,234 원を編集", "Kim edited Mart 1,234 원"},
        {SharedActivityAction::deleted, "Kim님이 Mart 1,234 원 삭제", "KimさんがMart 1,234 원を削除", "Kim deleted Mart 1,234 원"},
        {SharedActivityAction::movedIn, "Kim님이 Mart 1,234 원을(를) 다른 가계부에서 가져옴", "KimさんがMart 1,234 원を別の家計簿から移動",
         "Kim moved Mart 1,234 원 in from another ledger"},
        {SharedActivityAction::movedOut, "Kim님이 Mart 1,234 원을(를) 다른 가계부로 옮김", "KimさんがMart 1,234 원を別の家計簿へ移動",
         "Kim moved Mart 1,234 원 to another ledger"},
    };
    for (const auto& c : cases) {
        // Five actions in three languages make fifteen sentences. The summary was formatted once
        // before the loop and goes in as finished text, so the same "1,234 원" stands in the
        // Japanese and English ones too.
        for (const auto& [language, expected] : {std::pair{AppLanguage::Korean, c.ko}, std::pair{AppLanguage::Japanese, c.ja},
                                                 std::pair{AppLanguage::English, c.en}}) {
            ScopedLanguage scoped(language);
            EXPECT_EQ(SharedLedgerActivityRow::sentence(c.action, QStringLiteral("Kim"), summary), QString::fromUtf8(expected));
        }
    }
    // The time pattern is whole per language, hours 00 to 23.
    const Instant createdAt = Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(9, 7)));
    // The instant is made from the local time 9:07 and has to come back as 09:07, so the check
    // holds in whatever time zone the machine runs.
    const std::pair<AppLanguage, const char*> times[] = {
        {AppLanguage::Korean, "3월 5일 09:07"}, {AppLanguage::Japanese, "3月5日 09:07"}, {AppLanguage::English, "Mar 5, 09:07"}};
    for (const auto& [language, expected] : times) {
        ScopedLanguage scoped(language);
        EXPECT_EQ(SharedLedgerActivityRow::timeText(createdAt), QString::fromUtf8(expected));
    }
}

// Three loads of one screen: a single entry, then three with a known and an unknown actor, then
// the same three while the member list fails.
TEST_F(SharedLedgerActivityScreenTest, NamesOfMembersAndOthersWithTheFooterUnderOneEntry) {
    ScopedLanguage english(AppLanguage::English);
    // A display name that already begins with an at sign, expected unchanged in the sentence.
    const QString handle = backend().auth().createUser(QStringLiteral("kim@example.com"), QStringLiteral("password123"),
                                                       Json{{"full_name", "@kim"}}, QStringLiteral("email"));
    // Creating the user does not put them in the group, so the active membership is written by
    // hand.
    backend().writeRow(QStringLiteral("shared_group_members"), Json{{"group_id", toStd(group)}, {"user_id", toStd(handle)}, {"role", "member"},
                                                                     {"status", "active"}, {"joined_at", "2025-03-01T00:00:00Z"}});
    const QString partnerId = partner->userId();
    // Null store and amount leave the summary empty, which is why the expected sentence ends in a
    // blank after "added".
    logEntry(QStringLiteral("a1"), partnerId, "added", Json(), Json(), 1);

    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sentences(), QStringList{QStringLiteral("partner added ")});
    ASSERT_NE(footer(), nullptr);
    // The text names the limit of 100, not the number of entries shown, which is one here.
    EXPECT_EQ(footer()->text(), "Showing the latest 100 entries");

    // Minutes 2 and 3 are later than the first entry's 1, so the expected list runs from a3 down
    // to a1, newest first.
    logEntry(QStringLiteral("a2"), handle, "edited", "Cafe", 4500, 2);
    // This actor has no member row, so the sentence falls back to "Unknown member" while its store
    // and amount stay.
    logEntry(QStringLiteral("a3"), QStringLiteral("someone-who-left"), "deleted", "Mart", 1200, 3);
    fireAndForget(screen->refresh(), QStringLiteral("test"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sentences(), (QStringList{"Unknown member deleted Mart 1,200 원", "@kim edited Cafe 4,500 원", "partner added "}));

    // Without the members every actor is unknown.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = kMembersPath});
    // A failed member list does not fail the log: the entries stay in place and just the names
    // fall back, the partner's included.
    fireAndForget(screen->refresh(), QStringLiteral("test"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sentences(), (QStringList{"Unknown member deleted Mart 1,200 원", "Unknown member edited Cafe 4,500 원",
                                        "Unknown member added "}));
    backend().faults().clear();
}

TEST_F(SharedLedgerActivityScreenTest, AFailedFetchShowsTheErrorAndRetryLoadsAgain) {
    ScopedLanguage english(AppLanguage::English);
    // Fails a single request, so the retry meets a working backend.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = kActivityPath, .times = 1});
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->body(), SharedLedgerActivityScreen::Body::error);
    // The error and the empty body use the same object name for their titles; that is why the
    // later check looks inside the empty widget and not in the whole screen.
    EXPECT_EQ(screen->findChild<QLabel*>("shared_activity_message_title")->text(), "Couldn't load the activity log");
    auto* retry = screen->findChild<QPushButton*>("shared_activity_retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), "Retry");
    retry->click();
    // Waits for the empty body by name, because settled() would also accept the error body still
    // standing right after the click.
    ASSERT_TRUE(processEventsUntil([&] { return screen->body() == SharedLedgerActivityScreen::Body::empty; }, 10000));
    // The failed request and the one from the button; nothing was repeated in between.
    EXPECT_EQ(backend().requestLog().count({}, kActivityPath), 2);
    QWidget* empty = screen->findChild<QWidget*>("shared_activity_empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<QLabel*>("shared_activity_message_title")->text(), "No activity yet");
    EXPECT_EQ(footer(), nullptr);
}

TEST_F(SharedLedgerActivityScreenTest, TheRouteOpensTheGroupsLog) {
    ScopedLanguage english(AppLanguage::English);
    logEntry(QStringLiteral("r1"), partner->userId(), "added", "Mart", 1200, 1);
    // The navigator's page builder refers to this factory, so it is declared first and outlives
    // the navigator.
    const ScreenFactory registry = DesktopScreenRegistry().factory();
    DesktopNavigator navigator(*container, [&registry](const PageContext& context) -> QWidget* {
        // Pages other than the one under test are blank widgets, the root page included.
        if (context.page.screen == QStringLiteral("SharedLedgerActivityScreen")) return registry(context);
        return new QWidget;
    });
    navigator.resize(640, 800);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    navigator.push(QStringLiteral("/settings/shared-ledger/activity?groupId=") + group + QStringLiteral("&groupName=Home"));
    SharedLedgerActivityScreen* shown = nullptr;
    // The cast gives null while another page is on top, so the wait covers both the page change
    // and the load that follows it.
    ASSERT_TRUE(processEventsUntil([&] {
        shown = dynamic_cast<SharedLedgerActivityScreen*>(navigator.topScreen());
        return shown && shown->body() == SharedLedgerActivityScreen::Body::entries;
    }, 10000));
    EXPECT_EQ(shown->findChild<QLabel*>("shared_activity_sentence")->text(), "partner added Mart 1,200 원");
}

// The five rows cover the five actions, with actors from both sides and one row without store or
// amount, and are drawn once per language.
TEST_F(SharedLedgerActivityScreenTest, Screenshots) {
    const QString partnerId = partner->userId();
    logEntry(QStringLiteral("s1"), myId, "added", "스타벅스", 5600, 1);
    logEntry(QStringLiteral("s2"), partnerId, "edited", "Corner Mart", 12000, 12);
    logEntry(QStringLiteral("s3"), partnerId, "deleted", "Taxi", 8300, 20);
    logEntry(QStringLiteral("s4"), myId, "moved_in", "Bakery", 4500, 31);
    logEntry(QStringLiteral("s5"), partnerId, "moved_out", Json(), Json(), 45);
    // Relative to the working directory of the test run. mkpath also succeeds when the folder is
    // already there.
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_ledger_activity"));
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        // A new screen per language, so its texts are built while that language is in force.
        open();
        ASSERT_TRUE(settled());
        EXPECT_EQ(sentences().size(), 5);
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen->grab().save(QStringLiteral("%1/activity_%2.png").arg(shots, QString::fromLatin1(code))));
    }
}

}  // namespace
}  // namespace quillet::test
