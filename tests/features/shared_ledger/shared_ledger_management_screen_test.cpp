/*
 * Puts the management screen, the archive page and its tiles in front of scripted provider values
 * and checks what they show and where a click leads. In the fixture tests the flow starts in the
 * fields: a test sets the access, the failure flag or the deleted groups, the container's
 * overrides read them on the next evaluation, and settle() releases held calls and runs events
 * until the widgets have caught up. A container keeps what it has evaluated, so a changed field
 * takes effect after its provider is invalidated. The tile tests build their own containers, and
 * the last test saves screenshots.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_management_screen.h"

#include "base/error.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_groups_provider.h"
#include "features/shared_ledger/presentation/desktop/add_shared_ledger_sheet.h"
#include "features/shared_ledger/presentation/desktop/deleted_shared_ledger_group_tile.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_archive_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_create_screen.h"
#include "core/time/now_instant.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/dev_backend_fixture.h"
#include "support/held_calls.h"
#include "support/ready_shared_access.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Deleted = Result<QList<DeletedSharedLedgerGroup>>;

// Builds a group deleted 20 days before it is purged, so both dates follow from the one argument.
// The LL suffix matters: 20 days are 1,728,000,000,000 microseconds, far beyond 32 bits.
DeletedSharedLedgerGroup deletedGroup(const QString& id, const Instant& purgeAt) {
    return {id, QStringLiteral("Ledger ") + id, purgeAt.addMicroseconds(-20LL * 86'400 * 1'000'000), purgeAt};
}

// The management screen and the archive over scripted values: the access
// state (held while `calls.held`), the deleted groups and a signed-in "me".
class SharedLedgerManagementTest : public test::DevBackendFixture {
protected:
    // The base SetUp runs first, before the fixture's helpers are used. The container comes last
    // because its overrides need the client and read the fields below.
    void SetUp() override {
        DevBackendFixture::SetUp();
        signedIn = signedInClient(QStringLiteral("owner@example.com"));
        me = userIdOf(*signedIn);
        // The overrides borrow this raw pointer while signedIn keeps ownership, so signedIn must
        // outlive the container.
        BackendClient* client = signedIn.get();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            authRepositoryProvider.overrideWith([client](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = client;
                return std::make_shared<AuthRepository>(auth);
            }),
            sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                // Each evaluation passes this gate before it looks at the fields. What a test
                // writes while the call is held is therefore what the call returns or throws.
                test::HeldCalls::Awaiter gate = calls.wait(QStringLiteral("access"));
                co_await gate;
                if (accessFails) throw Error(QStringLiteral("groups unreachable"));
                SharedLedgerAccess copy = access;
                co_return copy;
            }),
            deletedSharedLedgerGroupsProvider.overrideWith([this](Ref&) -> QCoro::Task<Deleted> {
                // A Failure travels here as an ordinary value, unlike the access above, which
                // reports its failure by throwing.
                Deleted copy = deleted;
                co_return copy;
            }),
        });
    }
    // Returns a screen that has already loaded. A test that wants to see the progress view must
    // construct the screen itself, because settle() runs in here.
    std::unique_ptr<SharedLedgerManagementScreen> screen() {
        auto shown = std::make_unique<SharedLedgerManagementScreen>(*container, &navigator);
        shown->resize(720, 720);
        shown->show();
        settle();
        return shown;
    }
    // The release comes first, since events alone cannot move a coroutine that waits at the gate.
    // Several rounds follow because a resumed call and the rebuild it causes can each queue more
    // events.
    void settle() {
        calls.releaseAll();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // The marker for a missing label keeps it apart from a label with empty text, and lets a table
    // row expect "no such label" as a plain string.
    static QString textOf(QWidget& in, const QString& name) {
        auto* label = in.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Members are destroyed in reverse order, so the container, declared last, goes before the
    // client, the gate and the fields that its overrides refer to. Keep it last when adding
    // fields.
    std::unique_ptr<BackendClient> signedIn;
    QString me;
    test::HeldCalls calls;
    SharedLedgerAccess access = SharedLedgerAccessSetupRequired{};
    bool accessFails = false;
    Deleted deleted = Success<QList<DeletedSharedLedgerGroup>>{{}};
    test::RecordingNavigator navigator;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SharedLedgerManagementTest, TheBodyFollowsTheAccessAndTheArchiveEntryItsRules) {
    test::ScopedLanguage english(AppLanguage::English);
    using Body = SharedLedgerManagementScreen::Body;
    const Instant purge = Instant::fromMillisecondsSinceEpoch(QDateTime(QDate(2026, 1, 30), QTime(9, 0)).toMSecsSinceEpoch());
    const Deleted none = Success<QList<DeletedSharedLedgerGroup>>{{}};
    const Deleted one = Success<QList<DeletedSharedLedgerGroup>>{{deletedGroup(QStringLiteral("d1"), purge)}};
    const Deleted failed = Failure(QStringLiteral("offline"));
    const SharedLedgerAccess ready = test::readyAccess({QStringLiteral("g1")});
    // The rows spell out the archive entry's rules. Signed out, there is no entry even with a
    // deleted group. Without groups it is missing only when the deleted list is known to be empty,
    // so a failed load still offers it. With groups it is there in each row. A count appears only
    // for a known list that is not empty.
    const struct {
        const char* name;
        SharedLedgerAccess access;
        Deleted deleted;
        Body body;
        const char* archiveCount;  // "<none>": no count; nullptr: no entry at all
    } cases[] = {
        {"signed out", SharedLedgerAccessAccountRequired{}, one, Body::accountRequired, nullptr},
        {"no groups, none deleted", SharedLedgerAccessSetupRequired{}, none, Body::setupRequired, nullptr},
        {"no groups, one deleted", SharedLedgerAccessSetupRequired{}, one, Body::setupRequired, "1"},
        {"no groups, deleted unknown", SharedLedgerAccessSetupRequired{}, failed, Body::setupRequired, "<none>"},
        {"groups, none deleted", ready, none, Body::ready, "<none>"},
        {"groups, one deleted", ready, one, Body::ready, "1"},
        {"groups, deleted unknown", ready, failed, Body::ready, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        access = c.access;
        deleted = c.deleted;
        // The container is shared by all rows, so without these two calls a row would be judged on
        // the values cached for the row before it.
        container->invalidate(deletedSharedLedgerGroupsProvider);
        container->invalidate(sharedLedgerAccessProvider);
        settle();
        const auto shown = screen();
        EXPECT_EQ(shown->body(), c.body);
        QWidget* entry = shown->findChild<QWidget*>(QStringLiteral("shared_ledger_archive_entry"));
        // A null count means the entry itself must be missing, so there is nothing to click and
        // the row ends here.
        if (!c.archiveCount) {
            EXPECT_FALSE(entry);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(textOf(*shown, QStringLiteral("shared_ledger_archive_entry_count")), c.archiveCount);
        static_cast<QPushButton*>(entry)->click();
        EXPECT_EQ(navigator.currentLocation(), "/settings/shared-ledger/archive");
    }
}

TEST_F(SharedLedgerManagementTest, OnlyTheOwnersCardReadsOwner) {
    test::ScopedLanguage english(AppLanguage::English);
    // The third value of a group is its owner's user id. The first group belongs to the signed-in
    // user and the second to someone else, which is all the cards have to tell the roles apart.
    access = test::readyAccess(QList<SharedLedgerGroup>{{QStringLiteral("mine"), QStringLiteral("Mine"), me},
                                                        {QStringLiteral("admin"), QStringLiteral("Where I am admin"), QStringLiteral("someone")}});
    const auto shown = screen();
    ASSERT_EQ(shown->body(), SharedLedgerManagementScreen::Body::ready);
    QWidget* mine = shown->findChild<QWidget*>(QStringLiteral("shared_ledger_card_mine"));
    QWidget* admin = shown->findChild<QWidget*>(QStringLiteral("shared_ledger_card_admin"));
    ASSERT_TRUE(mine && admin);
    // Both cards use the same object name for the role label, so the search starts from each card
    // and not from the screen.
    EXPECT_EQ(textOf(*mine, QStringLiteral("shared_ledger_card_role")), "My role: Owner");
    EXPECT_EQ(textOf(*admin, QStringLiteral("shared_ledger_card_role")), "My role: Member");
    static_cast<QPushButton*>(admin)->click();
    EXPECT_EQ(navigator.currentLocation(), "/settings/shared-ledger/detail?groupId=admin");
}

TEST_F(SharedLedgerManagementTest, RetryKeepsTheErrorViewUntilTheNewValue) {
    using Body = SharedLedgerManagementScreen::Body;
    accessFails = true;
    calls.held = true;
    // Built directly and not through screen(), which would settle and let the held first load
    // finish before the progress view could be checked.
    auto shown = std::make_unique<SharedLedgerManagementScreen>(*container, &navigator);
    EXPECT_EQ(shown->body(), Body::progress);  // the first load only
    settle();
    ASSERT_EQ(shown->body(), Body::loadError);
    accessFails = false;
    access = test::readyAccess({QStringLiteral("g1")});
    // The retry starts a second evaluation, which stops at the gate because calls.held is still
    // set.
    shown->findChild<QPushButton*>(QStringLiteral("shared_ledger_onboarding_action"))->click();
    // Runs events without releasing the gate. This gives the screen time to react to the retry
    // while its call stays pending, so a switch back to the progress view would be caught below.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(shown->body(), Body::loadError);
    EXPECT_EQ(calls.pending(), 1);
    settle();
    EXPECT_EQ(shown->body(), Body::ready);
    // A later evaluation keeps the list meanwhile.
    container->invalidate(sharedLedgerAccessProvider);
    EXPECT_EQ(shown->body(), Body::ready);
    // Lets the evaluation started by the invalidation finish before the screen and the container
    // are torn down.
    settle();
}

// The expected figures fit whole hours rounded down and then days rounded up. 29 days and 23 hours
// are 719 hours, which gives 30 days; 2 days and half an hour count as 48 hours, which gives 2; 5
// hours give 1. One microsecond short of an hour is no whole hour and gives 0, and a purge time in
// the past stays at 0 as well.
TEST(SharedLedgerArchiveTileTest, DaysLeftCountAStartedHourAsADay) {
    test::ScopedLanguage english(AppLanguage::English);
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    ProviderContainer container;
    const qint64 hour = 3'600LL * 1'000'000;
    const struct {
        qint64 ahead;
        const char* shown;
    } cases[] = {
        {(29 * 24 + 23) * hour, "30 days left"}, {2 * 24 * hour + hour / 2, "2 days left"}, {5 * hour, "1 days left"},
        {hour - 1, "0 days left"},               {-hour, "0 days left"},
    };
    for (const auto& c : cases) {
        DeletedSharedLedgerGroupTile tile(container, deletedGroup(QStringLiteral("d"), nowInstant().addMicroseconds(c.ahead)));
        EXPECT_EQ(tile.findChild<QLabel*>(QStringLiteral("deleted_group_days_left"))->text(), c.shown) << c.ahead;
    }
    // A row without a purge time: deletion plus 30 days.
    const DeletedSharedLedgerGroup row = DeletedSharedLedgerGroup::fromMap(
        Json{{"group_id", "d"}, {"group_name", "Old"}, {"owner_user_id", "u"}, {"deleted_at", "2026-02-10T03:00:00Z"}});
    DeletedSharedLedgerGroupTile tile(container, row);
    // February 2026 has 28 days, so 30 days from February 10 are 18 days to February 28 and 12
    // more to March 12.
    EXPECT_EQ(tile.findChild<QLabel*>(QStringLiteral("deleted_group_purge_at"))->text(), "Permanent delete: Mar 12, 2026");
    EXPECT_EQ(tile.findChild<QLabel*>(QStringLiteral("deleted_group_deleted_at"))->text(), "Deleted: Feb 10, 2026");
    {
        // The inner blocks end one language before the next begins. Both functions are static, so
        // no tile has to be built again for each language.
        test::ScopedLanguage korean(AppLanguage::Korean);
        EXPECT_EQ(DeletedSharedLedgerGroupTile::daysLeftText(3), "3일 남음");
        EXPECT_EQ(DeletedSharedLedgerGroupTile::formatDate(row.deletedAt), "2026. 2. 10.");
    }
    {
        test::ScopedLanguage japanese(AppLanguage::Japanese);
        EXPECT_EQ(DeletedSharedLedgerGroupTile::daysLeftText(3), "残り3日");
        EXPECT_EQ(DeletedSharedLedgerGroupTile::formatDate(row.deletedAt), "2026/02/10");
    }
}

TEST(SharedLedgerArchiveTileTest, TilesAreDividedOnlyBetweenTwo) {
    const Instant purge = Instant::fromMillisecondsSinceEpoch(QDateTime(QDate(2026, 3, 1), QTime(9, 0)).toMSecsSinceEpoch());
    for (const int count : {1, 2, 3}) {
        QList<DeletedSharedLedgerGroup> groups;
        for (int i = 0; i < count; ++i) groups << deletedGroup(QString::number(i), purge);
        // A new container per round gives the archive a fixed list of the wanted length.
        ProviderContainer container({deletedSharedLedgerGroupsProvider.overrideWithValue(Success<QList<DeletedSharedLedgerGroup>>{groups})});
        SharedLedgerArchiveScreen archive(container);
        // The list reaches the page through the event loop, so the tiles are counted once the page
        // has switched to its groups section.
        test::processEventsUntil([&] { return archive.section() == SharedLedgerArchiveScreen::Section::groups; });
        EXPECT_EQ(archive.tiles().size(), count);
        // Dividers stand between neighbours: one tile has none and three tiles have two. A divider
        // after the last tile would make the numbers equal.
        EXPECT_EQ(archive.findChildren<QWidget*>(QStringLiteral("deleted_group_divider")).size(), count - 1);
    }
}

// The add sheet, the create page, the management screen (setup and ready)
// and the archive in every language, for a person to look at under the build folder.
TEST_F(SharedLedgerManagementTest, RendersTheScreensForALook) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_ledger_management"));
    // mkpath also succeeds when the folder is already there, so a later run can write into the
    // same place.
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    const qint64 day = 86'400LL * 1'000'000;
    // The two groups cover both ends of the countdown: one with 27 days to go, and one with a long
    // name and 12 hours to go, which still reads as 1 day.
    deleted = Success<QList<DeletedSharedLedgerGroup>>{{{QStringLiteral("d1"), QStringLiteral("여행 2025"), nowInstant().addMicroseconds(-3 * day),
                                                        nowInstant().addMicroseconds(27 * day)},
                                                       {QStringLiteral("d2"), QStringLiteral("Club with a long name"),
                                                        nowInstant().addMicroseconds(-29 * day), nowInstant().addMicroseconds(day / 2)}}};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        const auto save = [&](QWidget& widget, const char* name, QSize size = QSize(720, 640)) {
            widget.setAttribute(Qt::WA_StyledBackground);
            // A default QSize is invalid, which is how the add sheet asks for its own size hint in
            // place of the 720 by 640 page.
            widget.resize(size.isValid() ? size : widget.sizeHint());
            widget.show();
            // Showing a widget queues layout and paint work, so events run before the picture is
            // taken.
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_TRUE(widget.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, QString::fromLatin1(name), QString::fromLatin1(code))));
        };
        AddSharedLedgerSheet sheet(nullptr);
        save(sheet, "add_sheet", QSize());
        SharedLedgerCreateScreen create;
        save(create, "create");
        // From the second language on, the access still holds the ready groups of the round
        // before, so it is set back before the setup picture.
        access = SharedLedgerAccessSetupRequired{};
        container->invalidate(sharedLedgerAccessProvider);
        container->invalidate(deletedSharedLedgerGroupsProvider);
        settle();
        // The temporary pointer from screen() lives until the end of the full expression, so the
        // screen exists for the whole of save().
        save(*screen(), "management_setup");
        access = test::readyAccess(QList<SharedLedgerGroup>{{QStringLiteral("g1"), QStringLiteral("우리집 생활비"), me},
                                                            {QStringLiteral("g2"), QStringLiteral("Trip 2026 with a rather long name that is cut"),
                                                             QStringLiteral("x")}});
        container->invalidate(sharedLedgerAccessProvider);
        settle();
        save(*screen(), "management_ready");
        SharedLedgerArchiveScreen archive(*container);
        settle();
        save(archive, "archive");
    }
}

}  // namespace
}  // namespace quillet
