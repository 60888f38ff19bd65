/*
 * Tests the shared category repository against the development backend and a local mirror at once.
 * Reads are judged by their result, by what they leave in the mirror and by whether they sent a
 * request; writes by the rows on both sides and by the failure text. An owner, an admin and a
 * plain member take part because seeding and writing depend on the role. Their repositories share
 * one mirror and one request log, so what one account does is there for the next, and tests clear
 * the log just before the calls they count.
 */
#include "features/shared_ledger/data/shared_category_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "core/time/now_instant.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "fault_injector.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

// A success becomes a marker text, so a test that expects a failure message shows a readable
// difference when the call went through.
template <typename T>
QString failureOf(const Result<T>& result) {
    return result.isSuccess() ? QStringLiteral("<success>") : result.message();
}

// Keeps the order of the list, so comparing names checks the sorting as well.
QStringList namesOf(const QList<SharedCategory>& categories) {
    QStringList names;
    for (const SharedCategory& category : categories) names << category.name;
    return names;
}

// Goes to the default preferences file, where seeding finds the language for its default names.
// The tests set it before they build the repository that seeds.
void setAppLanguage(const QString& code) {
    Preferences preferences(Preferences::defaultFilePath());
    preferences.setString(QString::fromLatin1(kSelectedLanguageKey), code);
}

// Three accounts of one group: its owner, an admin and a plain member, each
// with its own repository over the one local database.
class SharedCategoryRepositoryTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        // Korean is set before anything is seeded, which is why later tests look up names such as
        // 식비.
        setAppLanguage(QStringLiteral("ko"));
        owner = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("owner@example.com")));
        admin = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("admin@example.com")));
        member = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("member@example.com")));
        // Membership is built through the ledger's own calls, so the backend knows the role of
        // each account: both others join by an invite, and one of them is then raised to admin.
        SharedLedgerRepository ownerLedger(owner, local);
        group = await(ownerLedger.createGroup(QStringLiteral("Home"))).value().id;
        for (const auto& client : {admin, member}) {
            const QString code = await(ownerLedger.createInvite(group)).value().inviteCode;
            SharedLedgerRepository joining(client, local);
            EXPECT_TRUE(await(joining.acceptInvite(code)).isSuccess());
        }
        // Comes after the joins, as a role is changed on an existing member.
        EXPECT_TRUE(await(ownerLedger.updateMemberRole(group, userIdOf(*admin), QStringLiteral("admin"))).isSuccess());
        ownerRepo = std::make_unique<SharedCategoryRepository>(ExpenseDatabase::instance(), owner);
        adminRepo = std::make_unique<SharedCategoryRepository>(ExpenseDatabase::instance(), admin);
        memberRepo = std::make_unique<SharedCategoryRepository>(ExpenseDatabase::instance(), member);
        // Drops the requests made by the setup, so the counts in a test start from zero.
        backend().requestLog().clear();
    }
    // The file outlives the fixture; left behind, its language would carry over into later tests.
    void TearDown() override { QFile::remove(Preferences::defaultFilePath()); }

    Database& db() { return *test::awaitTask(ExpenseDatabase::instance().database()); }
    // Counts requests of all accounts and paths, so 0 shows that an answer came without the
    // backend.
    int requests() { return int(backend().requestLog().entries().size()); }
    int requestsTo(const QString& path, const QByteArray& method = {}) {
        int count = 0;
        for (const auto& entry : backend().requestLog().entries())
            if (entry.path.endsWith(path) && (method.isEmpty() || entry.method == method)) ++count;
        return count;
    }
    // A backend row written past the access rules, as another device would have.
    void remoteCategory(const QString& id, const QString& name, int order, bool deleted = false) {
        Json row = Json::object();
        row["cloud_id"] = toStd(id);
        row["group_id"] = toStd(group);
        row["name"] = toStd(name);
        row["emoji"] = "restaurant";
        row["sort_order"] = order;
        row["is_default"] = 0;
        // A deleted row stays on the backend with its mark set, which is a different case from
        // deleteRow, where the row is gone.
        row["deleted_at"] = deleted ? Json("2025-03-01T00:00:00Z") : Json();
        backend().writeRow(QStringLiteral("sync_shared_categories"), row);
    }
    // Plants a mirror row directly. An invalid cloudId leaves the key null; the key and the dirty
    // mark together decide whether a refresh may hide the row. Replace allows planting over an id
    // that is already there.
    void localCategory(const QString& id, const QString& name, int order, const QVariant& cloudId, int dirty = 0,
                       int isDefault = 0) {
        db().insert(QStringLiteral("shared_categories"),
                    Row{{"id", id}, {"group_id", group}, {"name", name}, {"emoji", "home"}, {"sortOrder", order},
                        {"isDefault", isDefault}, {"cloud_id", cloudId}, {"is_dirty", dirty}},
                    Database::ConflictAction::Replace);
    }
    // Sorted by id and not by sortOrder, so the expected lists do not depend on the category
    // order.
    QStringList liveLocalIds() {
        QStringList ids;
        for (const Row& row : db().query(QStringLiteral("SELECT id FROM shared_categories WHERE group_id = ? "
                                                        "AND deleted_at IS NULL ORDER BY id"),
                                         {group}))
            ids << row.value("id").toString();
        return ids;
    }
    // A plain read by the owner: it seeds a group that has no category rows and merely returns the
    // list of one that has some. On failure it records the error and gives an empty list, so the
    // calling test goes on.
    QList<SharedCategory> seeded() {
        auto result = await(ownerRepo->getCategories(group));
        EXPECT_TRUE(result.isSuccess()) << failureOf(result).toStdString();
        return result.isSuccess() ? result.value() : QList<SharedCategory>{};
    }
    QString idNamed(const QList<SharedCategory>& categories, const QString& name) {
        for (const SharedCategory& category : categories)
            if (category.name == name) return category.id;
        return {};
    }
    // The expense goes into the mirror alone, not to the backend. A deleted one serves to show
    // that the linked-expense rules pass it by.
    void localExpense(const QString& categoryId, bool deleted = false) {
        db().insert(QStringLiteral("shared_expenses"),
                    Row{{"group_id", group},
                        {"shared_category_id", categoryId},
                        {"created_by_user_id", userIdOf(*owner)},
                        {"store", "Shop"},
                        {"amount", 1000},
                        {"date", 1741564800000LL},
                        {"deleted_at", deleted ? QVariant("2025-03-01T00:00:00") : QVariant()}});
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    std::shared_ptr<SharedLedgerLocalDataSource> local =
        std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::shared_ptr<BackendClient> owner, admin, member;
    QString group;
    std::unique_ptr<SharedCategoryRepository> ownerRepo, adminRepo, memberRepo;
};

TEST_F(SharedCategoryRepositoryTest, ReadsAnswerFromTheMirrorOrTheLiveBackendRows) {
    // A blank id is turned away on the argument alone, before a request is sent.
    EXPECT_EQ(failureOf(await(ownerRepo->getCategories(QStringLiteral("  ")))), "Shared group id is required");
    EXPECT_EQ(requests(), 0);

    // An empty mirror over live and deleted backend rows: only the live ones, in backend order.
    remoteCategory(QStringLiteral("c2"), QStringLiteral("Second"), 2);
    remoteCategory(QStringLiteral("gone"), QStringLiteral("Gone"), 0, true);
    remoteCategory(QStringLiteral("c1"), QStringLiteral("First"), 1);
    // Read as the plain member, since fetching an existing list takes no right to manage it.
    const auto fromBackend = await(memberRepo->getCategories(group));
    ASSERT_TRUE(fromBackend.isSuccess()) << fromBackend.message().toStdString();
    EXPECT_EQ(namesOf(fromBackend.value()), QStringList({"First", "Second"}));
    EXPECT_EQ(liveLocalIds(), QStringList({"c1", "c2"}));
    // This query lacks the deleted_at condition of liveLocalIds, so it shows that the deleted
    // backend row was not stored at all, not even as a hidden one.
    EXPECT_FALSE(db().queryValue("SELECT 1 FROM shared_categories WHERE id = 'gone'").isValid());

    // A live mirror is answered with no request, the default category first.
    localCategory(QStringLiteral("other"), QStringLiteral("Other"), 999, QStringLiteral("other"), 0, 1);
    backend().requestLog().clear();
    const auto fromMirror = await(memberRepo->getCategories(group));
    EXPECT_EQ(namesOf(fromMirror.value()), QStringList({"Other", "First", "Second"}));
    EXPECT_EQ(requests(), 0);
}

TEST_F(SharedCategoryRepositoryTest, ARefreshHidesWhatTheBackendDeletedOrNoLongerHas) {
    // One row for each rule: "kept" exists on the backend alone and is mirrored, "deleted" is
    // marked there, "vanished" is clean and keyed but missing there. "dirty" and "keyless" are
    // missing there too, yet stay, the one for its mark and the other for its null key.
    remoteCategory(QStringLiteral("kept"), QStringLiteral("Kept"), 0);
    remoteCategory(QStringLiteral("deleted"), QStringLiteral("Deleted"), 1, true);
    localCategory(QStringLiteral("deleted"), QStringLiteral("Deleted"), 1, QStringLiteral("deleted"));
    localCategory(QStringLiteral("vanished"), QStringLiteral("Vanished"), 2, QStringLiteral("vanished"));
    localCategory(QStringLiteral("dirty"), QStringLiteral("Dirty"), 3, QStringLiteral("dirty"), 1);
    localCategory(QStringLiteral("keyless"), QStringLiteral("Keyless"), 4, QVariant());
    // The second argument asks for the backend; without it the live mirror rows would be the
    // answer.
    const auto refreshed = await(memberRepo->getCategories(group, true));
    ASSERT_TRUE(refreshed.isSuccess()) << refreshed.message().toStdString();
    EXPECT_EQ(namesOf(refreshed.value()), QStringList({"Kept", "Dirty", "Keyless"}));

    // An empty backend hides every clean keyed row; rows exist, so nothing is seeded.
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_categories")))
        backend().deleteRow(QStringLiteral("sync_shared_categories"), row);
    // Read as the owner, because an account that may seed is needed to show that no seeding takes
    // place.
    const auto emptied = await(ownerRepo->getCategories(group, true));
    ASSERT_TRUE(emptied.isSuccess());
    EXPECT_EQ(namesOf(emptied.value()), QStringList({"Dirty", "Keyless"}));
    // Now each mirror row is hidden and the backend has none. The hidden rows still tell that the
    // group had categories once, so the list stays empty and no POST follows.
    db().execute("UPDATE shared_categories SET deleted_at = 'x' WHERE group_id = ?", {group});
    const auto none = await(ownerRepo->getCategories(group, true));
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.value().isEmpty());
    EXPECT_EQ(requestsTo("/sync_shared_categories", "POST"), 0);
}

TEST_F(SharedCategoryRepositoryTest, ANewGroupIsSeededOnceInTheAppLanguageByThoseWhoManageIt) {
    // The first row the owner writes is "other".
    QStringList firstWritten;
    // Takes the backend's rows at the first seeding POST that finds any. Later requests add
    // nothing because the list is filled by then, so a single entry means that "other" was alone
    // in the table at that moment.
    backend().requestLog().setObserver([&](const devbackend::LoggedRequest& entry) {
        if (firstWritten.isEmpty() && entry.method == "POST" && entry.path.endsWith("/sync_shared_categories"))
            for (const Json& row : backend().rows(QStringLiteral("sync_shared_categories")))
                firstWritten << jsonString(row["cloud_id"]);
    });
    const QList<SharedCategory> korean = seeded();
    // The observer refers to a local of this test and has done its work, so it is taken off before
    // further requests.
    backend().requestLog().setObserver({});
    EXPECT_EQ(firstWritten, QStringList({"other"}));
    // 기타 leads because it is the default category, although its order of 999 is the highest.
    EXPECT_EQ(namesOf(korean), QStringList({"기타", "식비", "카페", "교통", "쇼핑", "생활비", "의료"}));
    ASSERT_FALSE(korean.isEmpty());
    EXPECT_EQ(korean.front().emoji, "more_horiz");
    EXPECT_EQ(korean.front().sortOrder, 999);
    EXPECT_TRUE(korean.front().isDefault);
    EXPECT_EQ(backend().rows(QStringLiteral("sync_shared_categories")).size(), 7u);

    struct Case {
        const char* language;
        std::shared_ptr<BackendClient> account;
        QStringList names;
    };
    // The admin may seed just as the owner may. French has no default names of its own here and
    // gets the English ones. The member gets a success with an empty list, which the empty names
    // stand for.
    const Case cases[] = {
        {"ja", admin, {"その他", "食費", "カフェ", "交通費", "買い物", "生活費", "医療費"}},
        {"fr", owner, {"Other", "Food", "Cafe", "Transport", "Shopping", "Living", "Medical"}},
        {"ko", member, {}},
    };
    // A seeded group is not seeded again, so each case needs a new group with the same three
    // roles.
    for (const Case& c : cases) {
        SharedLedgerRepository ownerLedger(owner, local);
        const QString fresh = await(ownerLedger.createGroup(QString::fromLatin1(c.language))).value().id;
        for (const auto& joiner : {admin, member}) {
            const QString code = await(ownerLedger.createInvite(fresh)).value().inviteCode;
            ASSERT_TRUE(await(SharedLedgerRepository(joiner, local).acceptInvite(code)).isSuccess());
        }
        ASSERT_TRUE(await(ownerLedger.updateMemberRole(fresh, userIdOf(*admin), QStringLiteral("admin"))).isSuccess());
        setAppLanguage(QString::fromLatin1(c.language));
        // Cleared after the invites and the role change, so the count below covers the read alone.
        backend().requestLog().clear();
        SharedCategoryRepository repository(ExpenseDatabase::instance(), c.account);
        const auto result = await(repository.getCategories(fresh));
        ASSERT_TRUE(result.isSuccess()) << c.language << " " << result.message().toStdString();
        EXPECT_EQ(namesOf(result.value()), c.names) << c.language;
        // Seven defaults make seven POSTs: they are sent one by one and not as a batch.
        EXPECT_EQ(requestsTo("/sync_shared_categories", "POST"), c.names.isEmpty() ? 0 : 7) << c.language;
    }

    // Every category deleted: never seeded again.
    db().execute("UPDATE shared_categories SET deleted_at = '2025-03-10T09:00:00' WHERE group_id = ?", {group});
    // With the backend rows gone as well, the hidden mirror rows are the only trace that this
    // group was ever seeded.
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_categories")))
        backend().deleteRow(QStringLiteral("sync_shared_categories"), row);
    backend().requestLog().clear();
    const auto again = await(ownerRepo->getCategories(group));
    ASSERT_TRUE(again.isSuccess());
    EXPECT_TRUE(again.value().isEmpty());
    EXPECT_EQ(requestsTo("/sync_shared_categories", "POST"), 0);
}

TEST_F(SharedCategoryRepositoryTest, ARefusedFirstSeedRowIsASuccessWithTheEmptyList) {
    // The rule answers as a row-level policy does for an account that may not write. The
    // repository takes this as "not allowed to seed" rather than as an error, and stops after that
    // one POST instead of trying the other six defaults.
    devbackend::FaultRule refusal;
    refusal.kind = devbackend::FaultKind::errorCode;
    refusal.method = "POST";
    refusal.pathPrefix = QStringLiteral("/rest/v1/sync_shared_categories");
    refusal.status = 403;
    refusal.code = QStringLiteral("42501");
    refusal.message = QStringLiteral("new row violates row-level security policy");
    backend().faults().inject(refusal);
    const auto result = await(ownerRepo->getCategories(group));
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_TRUE(result.value().isEmpty());
    EXPECT_EQ(requestsTo("/sync_shared_categories", "POST"), 1);

    // Any other error is the seeding's failure.
    backend().faults().clear();
    // Method and path are the same as before, so it is the kind of error that turns the empty
    // success into a failure. The earlier rule had to be cleared, as it matches the same requests.
    devbackend::FaultRule broken = refusal;
    broken.kind = devbackend::FaultKind::serverError;
    broken.status = 500;
    broken.message = QStringLiteral("Injected failure");
    backend().faults().inject(broken);
    const auto failed = await(ownerRepo->getCategories(group));
    EXPECT_TRUE(failureOf(failed).startsWith("Failed to seed shared categories: ")) << failureOf(failed).toStdString();
}

TEST_F(SharedCategoryRepositoryTest, RowMapsReadLooseValuesByTheirRules) {
    // Each column has a rule for odd input: a null order becomes 0, an is_default of 2 is not 1
    // and so reads false, 15.7 is cut to 15, and an empty or unreadable time becomes no time.
    const Json remote = parseJson(R"({"cloud_id":"c","group_id":"g","name":"N","emoji":"home","sort_order":null,
        "is_default":2,"budget_amount":15.7,"deleted_at":"","created_at":"nonsense","updated_at":"2025-03-01T10:00:00Z"})");
    const SharedCategory read = SharedCategory::fromRemoteMap(remote);
    EXPECT_EQ(read.sortOrder, 0);
    EXPECT_FALSE(read.isDefault);
    EXPECT_EQ(read.budgetAmount, 15);
    EXPECT_FALSE(read.deletedAt);
    EXPECT_FALSE(read.createdAt);
    ASSERT_TRUE(read.updatedAt);
    EXPECT_EQ(read.cloudId, "c");
    // The name is not converted like the loose columns: a number in its place throws.
    EXPECT_THROW(SharedCategory::fromRemoteMap(parseJson(R"({"cloud_id":"c","group_id":"g","name":1,"emoji":"x"})")), Error);

    // Setting and clearing at once ends in no amount, so the clear flag wins. Changes without
    // either keep the 9; a missing amount therefore means "unchanged", and a removal needs the
    // flag.
    SharedCategory::Changes changes;
    changes.budgetAmount = 5;
    changes.clearBudgetAmount = true;
    SharedCategory budgeted = read;
    budgeted.budgetAmount = 9;
    EXPECT_FALSE(budgeted.copyWith(nowInstant(), changes).budgetAmount);
    EXPECT_EQ(budgeted.copyWith(nowInstant(), SharedCategory::Changes{}).budgetAmount, 9);

    const Row localRow = read.toLocalMap();
    // The list is compared in full and in order, so a column added to the local map has to be
    // added here as well.
    EXPECT_EQ(localRow.columns(), QStringList({"id", "group_id", "name", "emoji", "sortOrder", "isDefault", "budget_amount",
                                               "cloud_id", "is_dirty", "deleted_at", "source_device", "created_at",
                                               "updated_at"}));
    EXPECT_EQ(SharedCategory::fromLocalMap(localRow).budgetAmount, 15);
    // The form that is sent differs from the local one: the default flag goes out as the number 0,
    // the source is given as "desktop", and created_at is left out.
    const Json sent = read.toRemoteMap();
    EXPECT_EQ(sent["is_default"], 0);
    EXPECT_EQ(sent["source_device"], "desktop");
    EXPECT_FALSE(sent.contains("created_at"));
}

// Writes -----------------------------------------------------------------

TEST_F(SharedCategoryRepositoryTest, AddAndUpdateCheckNamesAndOrders) {
    // An empty group: the first category gets 0 (the member cannot seed it).
    struct NameCase {
        QString name;
        QString emoji;
        QString failure;
    };
    // 가 is one UTF-16 unit, so the first name is 21 characters long, one over the limit. The limit
    // counts characters and not bytes: the 20 characters accepted further down would take 60 bytes
    // in UTF-8.
    const NameCase refused[] = {
        {QString(21, u'가'), "home", "Invalid shared category name"},
        {"   ", "home", "Invalid shared category name"},
        {"Fine", "  ", "Invalid shared category emoji"},
    };
    for (const NameCase& c : refused) {
        backend().requestLog().clear();
        // The arguments run emoji, group, name. All three are texts, so the compiler would not
        // notice a swap.
        EXPECT_EQ(failureOf(await(ownerRepo->addCategory(c.emoji, group, c.name))), c.failure) << c.name.toStdString();
        EXPECT_EQ(requests(), 0);
    }
    EXPECT_EQ(failureOf(await(ownerRepo->addCategory("home", " ", "A"))), "Shared group id is required");

    // The blanks are trimmed before the length is checked; with them the name would have 22
    // characters and be refused.
    const auto first = await(adminRepo->addCategory("home", group, QStringLiteral("  ") + QString(20, u'가')));
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    EXPECT_EQ(first.value().sortOrder, 0);
    EXPECT_EQ(first.value().name, QString(20, u'가'));

    const QList<SharedCategory> defaults = seeded();  // never seeded: the group has a row
    EXPECT_EQ(defaults.size(), 1);

    // After the defaults ("other" at 999) the next category gets 1000.
    db().execute("DELETE FROM shared_categories");
    // The rows are removed for good on both sides. Merely hidden ones would keep the group from
    // being seeded again.
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_categories")))
        backend().deleteRow(QStringLiteral("sync_shared_categories"), row);
    const QList<SharedCategory> seededList = seeded();
    const auto gym = await(ownerRepo->addCategory("fitness", group, "Gym"));
    ASSERT_TRUE(gym.isSuccess()) << gym.message().toStdString();
    EXPECT_EQ(gym.value().sortOrder, 1000);
    // Names are compared trimmed and without regard to case, so "  gYM " meets the existing "Gym".
    EXPECT_EQ(failureOf(await(ownerRepo->addCategory("x", group, "  gYM "))), "Duplicate shared category name");

    // Its own name in another case is accepted; another's name is not.
    const auto renamed = await(ownerRepo->updateCategory(gym.value().id, "pool", group, "GYM"));
    ASSERT_TRUE(renamed.isSuccess()) << renamed.message().toStdString();
    EXPECT_EQ(renamed.value().name, "GYM");
    EXPECT_EQ(renamed.value().sortOrder, 1000);
    // 식비 is taken by one of the seeded defaults, so the update is refused just as an added
    // duplicate is.
    EXPECT_EQ(failureOf(await(ownerRepo->updateCategory(gym.value().id, "pool", group, "식비"))),
              "Duplicate shared category name");
    EXPECT_TRUE(failureOf(await(ownerRepo->updateCategory("nobody", "pool", group, "X"))).startsWith(
        "Failed to update shared category: "));

    // A plain member is refused by the backend.
    EXPECT_EQ(failureOf(await(memberRepo->addCategory("home", group, "Mine"))),
              "not_authorized: Failed to add shared category");
}

TEST_F(SharedCategoryRepositoryTest, AReorderNumbersOnlyTheNamedLiveNonDefaultCategories) {
    const QList<SharedCategory> list = seeded();
    // The lookup goes by the Korean names, while the ids behind them are fixed words such as
    // "food", which the checks below use.
    const QString food = idNamed(list, "식비"), cafe = idNamed(list, "카페"), transport = idNamed(list, "교통");
    // Blank, repeated, unknown and default ids are passed over without using up a number. Of the
    // seven entries three count: transport gets 0, cafe 1 and food 2.
    const auto reordered = await(ownerRepo->reorderCategories(
        group, {"  ", transport, transport, "unknown", "other", cafe, food}));
    ASSERT_TRUE(reordered.isSuccess()) << reordered.message().toStdString();
    QHash<QString, int> orders;
    for (const SharedCategory& category : reordered.value()) orders[category.id] = category.sortOrder;
    EXPECT_EQ(orders["transport"], 0);
    EXPECT_EQ(orders["cafe"], 1);
    EXPECT_EQ(orders["food"], 2);
    EXPECT_EQ(orders["other"], 999);
    EXPECT_EQ(orders["shopping"], 3);  // not named: kept
    // The answer could come from the mirror alone, so the backend's row is checked as well.
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_categories")))
        if (jsonString(row["cloud_id"]) == QLatin1String("transport")) EXPECT_EQ(row["sort_order"], 0);
}

TEST_F(SharedCategoryRepositoryTest, DeletesRefuseTheDefaultAndLinkedExpensesAndMoveThroughTheProcedure) {
    const QList<SharedCategory> list = seeded();
    // The default category is protected in both kinds of delete, even when a valid target is
    // given.
    EXPECT_EQ(failureOf(await(ownerRepo->deleteCategory("other", group))), "Default shared category cannot be deleted");
    EXPECT_EQ(failureOf(await(ownerRepo->deleteCategoryMovingExpenses("other", group, "food"))),
              "Default shared category cannot be deleted");
    EXPECT_EQ(failureOf(await(ownerRepo->deleteCategory("nothing", group))), "Shared category not found");
    EXPECT_EQ(failureOf(await(ownerRepo->deleteCategoryMovingExpenses("cafe", group, "nothing"))),
              "Move target shared category not found");
    // A blank target and the category itself can be refused from the arguments alone, hence no
    // request. An unknown target has a message of its own, checked above.
    for (const QString& target : {QStringLiteral(" "), QStringLiteral("cafe")}) {
        backend().requestLog().clear();
        EXPECT_EQ(failureOf(await(ownerRepo->deleteCategoryMovingExpenses("cafe", group, target))),
                  "Move target shared category is invalid");
        EXPECT_EQ(requests(), 0);
    }

    // One live and one deleted expense. The live one blocks the plain delete; after the move it
    // counts under "other", while the deleted one keeps "cafe", so each count below is 1.
    localExpense("cafe");
    localExpense("cafe", true);
    EXPECT_EQ(failureOf(await(ownerRepo->deleteCategory("cafe", group))), "Shared category has linked expenses");

    // With expenses: the procedure moves them; only the live mirror rows are re-pointed.
    backend().requestLog().clear();
    ASSERT_TRUE(await(ownerRepo->deleteCategoryMovingExpenses("cafe", group, "other")).isSuccess());
    EXPECT_EQ(requestsTo("/rpc/delete_shared_category_moving_expenses_v1"), 1);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_expenses WHERE shared_category_id = 'other'").toInt(), 1);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_expenses WHERE shared_category_id = 'cafe'").toInt(), 1);
    EXPECT_FALSE(liveLocalIds().contains("cafe"));

    // Without expenses: a plain delete, no procedure.
    backend().requestLog().clear();
    // food has no linked expense, so the target is not needed and the category is deleted by a
    // single PATCH, which updates the backend row instead of removing it.
    ASSERT_TRUE(await(ownerRepo->deleteCategoryMovingExpenses("food", group, "other")).isSuccess());
    EXPECT_EQ(requestsTo("/rpc/delete_shared_category_moving_expenses_v1"), 0);
    EXPECT_EQ(requestsTo("/sync_shared_categories", "PATCH"), 1);

    // A failing count moves all the same.
    struct FailingCounter : SharedCategoryExpenseCounter {
        // Makes the count itself fail, which is a different outcome from a count of 0.
        QCoro::Task<Result<int>> countByCategoryId(QString, QString) override { co_return Failure(QStringLiteral("down")); }
    };
    SharedCategoryRepository counting(ExpenseDatabase::instance(), owner, std::make_shared<FailingCounter>());
    // A plain delete needs a certain count and stops without one. The moving delete goes on and
    // takes the procedure, so expenses that could not be counted are still moved.
    EXPECT_EQ(failureOf(await(counting.deleteCategory("transport", group))), "Failed to verify linked shared expenses");
    backend().requestLog().clear();
    ASSERT_TRUE(await(counting.deleteCategoryMovingExpenses("transport", group, "other")).isSuccess());
    EXPECT_EQ(requestsTo("/rpc/delete_shared_category_moving_expenses_v1"), 1);

    // A soft delete that changed no row (a plain member) is a refusal; the mirror row stays live.
    EXPECT_EQ(failureOf(await(memberRepo->deleteCategory("shopping", group))),
              "not_authorized: Failed to delete shared category");
    EXPECT_TRUE(liveLocalIds().contains("shopping"));
}

// Budgets ----------------------------------------------------------------

TEST_F(SharedCategoryRepositoryTest, EveryBudgetChangeWritesOneHistoryRow) {
    // The budgets are set on existing categories, so the defaults have to be there first.
    seeded();
    // A function and not a value, so each use reads the backend's current rows.
    const auto historyRows = [&] { return backend().rows(QStringLiteral("sync_shared_category_budget_history")); };
    EXPECT_EQ(failureOf(await(ownerRepo->updateCategoryBudget(-1, "food", group))),
              "Shared category budget must not be negative");
    EXPECT_TRUE(historyRows().empty());

    // The same amount is set twice on purpose of the count: a history row is written for each
    // accepted call, not just for a change of amount.
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(30000, "food", group)).isSuccess());
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(30000, "food", group)).isSuccess());
    EXPECT_EQ(historyRows().size(), 2u);
    // Zero and no value both mean removal. The category ends without an amount, and the history
    // row holds null rather than 0.
    for (const std::optional<qint64> removal : {std::optional<qint64>(0), std::optional<qint64>()}) {
        const auto cleared = await(ownerRepo->updateCategoryBudget(removal, "food", group));
        ASSERT_TRUE(cleared.isSuccess()) << cleared.message().toStdString();
        EXPECT_FALSE(cleared.value().budgetAmount);
        EXPECT_TRUE(historyRows().back()["budget_amount"].is_null());
    }
    // Two settings and two removals make four rows; the refused -1 left none, and the mirror holds
    // the same four.
    EXPECT_EQ(historyRows().size(), 4u);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_category_budget_history WHERE group_id = ?", {group}).toInt(), 4);
    // The stored column has to be NULL, so that a removed budget does not read as a budget of 0.
    EXPECT_EQ(db().queryValue("SELECT budget_amount FROM shared_categories WHERE id = 'food' AND group_id = ?", {group}),
              QVariant());
    EXPECT_TRUE(failureOf(await(ownerRepo->updateCategoryBudget(5, "nobody", group)))
                    .startsWith("Failed to update shared category budget: "));
}

TEST_F(SharedCategoryRepositoryTest, TheBudgetOfADayIsTheNewestChangeUpToItsEnd) {
    seeded();
    // A budget change takes its time from the fake clock, so moving the clock spreads the changes
    // over April.
    const auto on = [&](int day) { clock.setNow(QDateTime(QDate(2025, 4, day), QTime(12, 0))); };
    // food is 50000 from the 3rd and 70000 from the 20th; cafe is 10000 from the 3rd and removed
    // on the 15th. The 20th already reads 70000, because a change made at noon lies before the end
    // of that day.
    on(3);
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(50000, "food", group)).isSuccess());
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(10000, "cafe", group)).isSuccess());
    on(15);
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(std::nullopt, "cafe", group)).isSuccess());
    on(20);
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(70000, "food", group)).isSuccess());

    const auto at = [&](int day) { return await(ownerRepo->getCategoryBudgetsAtDate(QDate(2025, 4, day), group)).value(); };
    EXPECT_EQ(at(10).value("food"), 50000);
    EXPECT_EQ(at(20).value("food"), 70000);
    // Before its first change a category has no entry at all, which sets it apart from one whose
    // budget was removed.
    EXPECT_FALSE(at(2).contains("food"));
    // value() gives nullopt for a missing key as well, so contains() has to show first that the
    // removed budget still has its entry.
    EXPECT_TRUE(at(16).contains("cafe"));
    EXPECT_EQ(at(16).value("cafe"), std::nullopt);
    EXPECT_EQ(at(14).value("cafe"), 10000);
    EXPECT_EQ(failureOf(await(ownerRepo->getCategoryBudgetsAtDate(QDate(2025, 4, 1), " "))), "Shared group id is required");

    // A mirror row up to the day that the backend no longer has is hidden; a later one stays.
    db().insert("shared_category_budget_history",
                Row{{"group_id", group}, {"shared_category_id", "food"}, {"budget_amount", 1}, {"cloud_id", "stale"},
                    {"created_at", "2025-04-05T00:00:00.000"}});
    db().insert("shared_category_budget_history",
                Row{{"group_id", group}, {"shared_category_id", "food"}, {"budget_amount", 1}, {"cloud_id", "later"},
                    {"created_at", "2025-04-25T00:00:00.000"}});
    // The read is made for its effect on the mirror, so its result is not used. A hidden row is
    // kept and gets a deleted_at.
    at(10);
    EXPECT_TRUE(db().queryValue("SELECT deleted_at FROM shared_category_budget_history WHERE cloud_id = 'stale'").isValid());
    EXPECT_FALSE(db().queryValue("SELECT deleted_at FROM shared_category_budget_history WHERE cloud_id = 'later'").isValid());
}

TEST_F(SharedCategoryRepositoryTest, AReadRewritesOnlyTheHistoryRowsTheBackendChanged) {
    seeded();
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(50000, "food", group)).isSuccess());
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(10000, "cafe", group)).isSuccess());
    const QDate day(2025, 3, 10);
    // This first read settles the mirror, so the lines taken below are compared with the outcome
    // of another read and not with what the budget updates wrote.
    ASSERT_TRUE(await(ownerRepo->getCategoryBudgetsAtDate(day, group)).isSuccess());
    // A line reads category:id:amount:updated_at, where id is the local row id that a rewrite
    // changes. COALESCE is needed because joining a NULL with || would make the whole line NULL.
    const QString rows = "SELECT shared_category_id || ':' || id || ':' || COALESCE(budget_amount, 'none') || ':' || "
                         "updated_at FROM shared_category_budget_history ORDER BY shared_category_id";
    const auto mirror = [&] {
        QStringList lines;
        for (const Row& row : db().query(rows)) lines << row.values().front().toString();
        return lines;
    };
    const QStringList before = mirror();
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(await(ownerRepo->getCategoryBudgetsAtDate(day, group)).isSuccess());
    EXPECT_EQ(mirror(), before);  // nothing changed: nothing rewritten

    // The backend's cafe row changes its amount: that row alone is written again, as it now reads.
    for (Json row : backend().rows(QStringLiteral("sync_shared_category_budget_history"))) {
        if (row["shared_category_id"] != "cafe") continue;
        row["budget_amount"] = nullptr;
        backend().writeRow(QStringLiteral("sync_shared_category_budget_history"), row);
    }
    const auto budgets = await(ownerRepo->getCategoryBudgetsAtDate(day, group)).value();
    EXPECT_EQ(budgets.value("cafe"), std::nullopt);
    const QStringList after = mirror();
    ASSERT_EQ(after.size(), 2);
    // The lines are sorted by category, so index 0 is cafe and index 1 is food.
    EXPECT_TRUE(after[0].startsWith("cafe:") && after[0].contains(":none:")) << after[0].toStdString();
    // Section 1 is the local id: in a line that starts "cafe:2:none:" it is 2. A different id
    // shows that the row was replaced, while the whole food line must be the same as before.
    EXPECT_NE(after[0].section(':', 1, 1), before[0].section(':', 1, 1));
    EXPECT_EQ(after[1], before[1]);
}

// Which mirror rows a read hides: clean, keyed, live rows of the group up
// to the day that the backend no longer has; with nothing on the backend, a
// key-less one too.
TEST_F(SharedCategoryRepositoryTest, AReadHidesOnlyTheCleanRowsUpToTheDayTheBackendNoLongerHas) {
    seeded();
    const QDate day(2025, 3, 10);
    // The last two fields give what is expected of the same row in two runs, one with a history
    // row on the backend and one with none.
    struct Case {
        const char* cloudId;  // nullptr: no key
        int dirty;
        const char* createdAt;
        bool otherGroup;
        bool hiddenBesideBackendRows;
        bool hiddenOnEmptyBackend;
    };
    // Against a read for 10 March, "vanished" is clean, keyed and old enough, so it goes in both
    // runs. "later" is dated one day past the read, and "elsewhere" belongs to another group. The
    // row without a key is the one whose outcome differs between the runs.
    const Case cases[] = {
        {"vanished", 0, "2025-03-05T00:00:00.000", false, true, true},
        {"dirty", 1, "2025-03-05T00:00:00.000", false, false, false},
        {nullptr, 0, "2025-03-05T00:00:00.000", false, false, true},
        {"later", 0, "2025-03-11T00:00:00.000", false, false, false},
        {"elsewhere", 0, "2025-03-05T00:00:00.000", true, false, false},
    };
    // Empties the table first, so the second run starts from live rows and not from those the
    // first run hid.
    const auto plant = [&] {
        db().execute("DELETE FROM shared_category_budget_history");
        for (const Case& c : cases)
            db().insert("shared_category_budget_history",
                        Row{{"group_id", c.otherGroup ? QStringLiteral("another-group") : group},
                            {"shared_category_id", "food"},
                            {"budget_amount", 1},
                            {"cloud_id", c.cloudId ? QVariant(QString::fromLatin1(c.cloudId)) : QVariant()},
                            {"is_dirty", c.dirty},
                            {"created_at", c.createdAt}});
    };
    // A live row has no deleted_at, which reads as an invalid variant. The key-less row needs IS
    // NULL, since a comparison with = does not match NULL.
    const auto hidden = [&](const Case& c) {
        const QString where = c.cloudId ? QStringLiteral("cloud_id = '%1'").arg(QString::fromLatin1(c.cloudId))
                                        : QStringLiteral("cloud_id IS NULL");
        return db().queryValue("SELECT deleted_at FROM shared_category_budget_history WHERE " + where).isValid();
    };
    // Leaves one history row on the backend for the first run. plant() then wipes its mirror copy
    // along with the rest of the table.
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(50000, "cafe", group)).isSuccess());
    plant();
    ASSERT_TRUE(await(ownerRepo->getCategoryBudgetsAtDate(day, group)).isSuccess());
    for (const Case& c : cases) EXPECT_EQ(hidden(c), c.hiddenBesideBackendRows) << (c.cloudId ? c.cloudId : "no key");
    EXPECT_FALSE(db().queryValue("SELECT deleted_at FROM shared_category_budget_history WHERE shared_category_id = 'cafe'").isValid());

    for (const Json& row : backend().rows(QStringLiteral("sync_shared_category_budget_history")))
        backend().deleteRow(QStringLiteral("sync_shared_category_budget_history"), row);
    plant();
    // With no backend row left to compare by key, the clean key-less row is hidden too, while the
    // dirty, later and foreign rows still stay.
    ASSERT_TRUE(await(ownerRepo->getCategoryBudgetsAtDate(day, group)).isSuccess());
    for (const Case& c : cases) EXPECT_EQ(hidden(c), c.hiddenOnEmptyBackend) << (c.cloudId ? c.cloudId : "no key");
}

TEST(SharedCategoryBudgetHistoryTest, TheNewestRowWinsEqualTimesKeepTheFirstAndRealsAreCut) {
    // a has two rows of the same time, so the first stays and its 15.7 is cut to 15. b's second
    // row is a day newer and wins with 7. c is deleted and the row with an empty id belongs to no
    // category, so both are dropped. d keeps an entry without an amount although its time is
    // unreadable.
    const std::vector<Json> rows = {
        parseJson(R"({"shared_category_id":"a","budget_amount":15.7,"created_at":"2025-04-03T00:00:00Z"})"),
        parseJson(R"({"shared_category_id":"a","budget_amount":99,"created_at":"2025-04-03T00:00:00Z"})"),
        parseJson(R"({"shared_category_id":"b","budget_amount":15.0,"created_at":"2025-04-01T00:00:00Z"})"),
        parseJson(R"({"shared_category_id":"b","budget_amount":7,"created_at":"2025-04-02T00:00:00Z"})"),
        parseJson(R"({"shared_category_id":"c","budget_amount":1,"created_at":"x","deleted_at":"2025-04-01T00:00:00Z"})"),
        parseJson(R"({"shared_category_id":"","budget_amount":1})"),
        parseJson(R"({"shared_category_id":"d","budget_amount":null,"created_at":"garbage"})"),
        parseJson(R"({"shared_category_id":"e","budget_amount":15.0,"created_at":"2025-04-01T00:00:00Z"})"),
    };
    // Works on the rows alone, so this test needs neither the fixture nor a database.
    const QHash<QString, std::optional<qint64>> budgets = SharedCategoryRepository::categoryBudgetsFromRemoteHistories(rows);
    EXPECT_EQ(budgets.value("a"), 15);
    EXPECT_EQ(budgets.value("b"), 7);
    EXPECT_FALSE(budgets.contains("c"));
    EXPECT_TRUE(budgets.contains("d"));
    EXPECT_EQ(budgets.value("d"), std::nullopt);
    EXPECT_EQ(budgets.value("e"), 15);
    // The four are a, b, d and e; the size also shows that the empty id made no entry.
    EXPECT_EQ(budgets.size(), 4);
}

// Mend: the budget history mirror's cloud id spans groups, and another
// group's row is never replaced.
TEST_F(SharedCategoryRepositoryTest, AHistoryRowOfAnotherGroupIsNotReplaced) {
    seeded();
    ASSERT_TRUE(await(ownerRepo->updateCategoryBudget(50000, "food", group)).isSuccess());
    // The id is read from the mirror row just written, so that the other group's row can be made
    // to collide with it.
    const QString cloudId = db().queryValue("SELECT cloud_id FROM shared_category_budget_history WHERE group_id = ?", {group}).toString();
    // A copy of the only history row so far; the group and the amount are changed below, while the
    // cloud id stays.
    Json foreign = backend().rows(QStringLiteral("sync_shared_category_budget_history")).front();
    // Another group's backend row that carries the same cloud id.
    SharedLedgerRepository ownerLedger(owner, local);
    const QString other = await(ownerLedger.createGroup(QStringLiteral("Trip"))).value().id;
    foreign["group_id"] = toStd(other);
    foreign["budget_amount"] = 1;
    backend().writeRow(QStringLiteral("sync_shared_category_budget_history"), foreign);
    // Beside it in the same snapshot, a row of its own that is mirrored.
    Json own = foreign;
    // A key of its own is what lets this row be stored, so the skipped one must not stop the rest
    // of the snapshot.
    own["cloud_id"] = "trip-own";
    own["budget_amount"] = 2;
    backend().writeRow(QStringLiteral("sync_shared_category_budget_history"), own);
    // Reads for the second group, on the day the clock stands on, so both of its rows fall within
    // the read.
    ASSERT_TRUE(await(ownerRepo->getCategoryBudgetsAtDate(QDate(2025, 3, 10), other)).isSuccess());
    EXPECT_EQ(db().queryValue("SELECT group_id FROM shared_category_budget_history WHERE cloud_id = ?", {cloudId}).toString(), group);
    // The amount is checked beside the group, because the colliding row carried 1 and must not
    // have changed the 50000.
    EXPECT_EQ(db().queryValue("SELECT budget_amount FROM shared_category_budget_history WHERE cloud_id = ?", {cloudId}).toInt(), 50000);
    EXPECT_EQ(db().queryValue("SELECT group_id FROM shared_category_budget_history WHERE cloud_id = 'trip-own'").toString(), other);
    // Two rows in all: the first group's own and trip-own. The colliding row was neither stored
    // over the first nor added beside it.
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_category_budget_history").toInt(), 2);
}

}  // namespace
}  // namespace quillet
