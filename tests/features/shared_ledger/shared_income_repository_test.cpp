/*
 * Checks the shared income repository from two sides: what it asks of a development backend, and
 * what it leaves in the local shared_incomes table, the mirror. Rows are put in the backend by a
 * partner account or by direct writes; then the repository is called and the returned list, the
 * table and the backend's request log are compared. A read pulls from the backend first and
 * answers from the mirror afterwards, so tests that need a local row call incomes() beforehand.
 * Request counts are taken after clearing the log, so that earlier traffic does not count.
 */
#include "features/shared_ledger/data/shared_income_repository_impl.h"

#include "base/error.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "shared_income_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/statement_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quillet {
namespace {

// Folds a result into one string, so that an unexpected success shows up as "<success>" next to
// the message that was wanted.
template <typename T>
QString outcomeOf(const Result<T>& result) {
    return result.isSuccess() ? QStringLiteral("<success>") : result.message();
}

QStringList sourcesOf(const QList<SharedIncome>& incomes) {
    QStringList sources;
    for (const SharedIncome& income : incomes) sources << income.source.value_or(QStringLiteral("-"));
    return sources;
}

class SharedIncomeRepositoryTest : public test::SharedIncomeFixture {
protected:
    void SetUp() override {
        SharedIncomeFixture::SetUp();
        repository = std::make_unique<SharedIncomeRepositoryImpl>(ExpenseDatabase::instance(), me);
    }
    // An empty inGroup stands for the fixture's own group. A failed read is recorded with EXPECT,
    // since ASSERT cannot be used in a function that returns a value; the test then goes on with
    // an empty list.
    QList<SharedIncome> incomes(std::optional<QDate> start = std::nullopt, std::optional<QDate> end = std::nullopt,
                                const QString& inGroup = {}) {
        const auto read = await(repository->getIncomes(inGroup.isEmpty() ? group : inGroup, start, end));
        EXPECT_TRUE(read.isSuccess()) << read.message().toStdString();
        return read.valueOr({});
    }
    qint64 localIdOf(const QString& cloudId) {
        return db().queryValue(QStringLiteral("SELECT id FROM shared_incomes WHERE cloud_id = ?"), {cloudId}).toLongLong();
    }
    SharedIncome mine(double amount = 5000.0, const QString& source = QStringLiteral("Salary")) const {
        SharedIncome income;
        income.groupId = group;
        income.createdByUserId = myId;
        income.amount = amount;
        income.date = at(2025, 3, 10);
        income.source = source;
        return income;
    }
    // Nothing is written to the local table here: a save that names this category has to learn of
    // it from the backend.
    void seedCategory(const QString& id, const QString& inGroup) {
        Json row = Json::object();
        row["group_id"] = toStd(inGroup);
        row["cloud_id"] = toStd(id);
        row["name"] = "Salary";
        row["sort_order"] = 0;
        row["is_seed"] = 0;
        backend().writeRow(QStringLiteral("sync_shared_income_categories"), row);
    }

    std::unique_ptr<SharedIncomeRepositoryImpl> repository;
};

TEST_F(SharedIncomeRepositoryTest, TheRecordKeepsItsFieldsThroughBothRowForms) {
    SharedIncome income = mine();
    income.id = 7;
    income.cloudId = QStringLiteral("c-1");
    income.sharedIncomeCategoryId = QStringLiteral("income_salary");
    income.isFixedIncome = true;
    // Both stamps name the same moment in Seoul time, one marked as UTC and one without a zone,
    // which is read as local time. Locally they stay two different texts; remotely the second
    // turns into the first, as 10:02:03 less nine hours is 01:02:03.
    income.createdAt = Instant::parse(u"2025-03-10T01:02:03.000Z");
    income.updatedAt = Instant::parse(u"2025-03-10T10:02:03.000");
    const Row local = income.toLocalMap();
    EXPECT_EQ(local.value(QStringLiteral("created_at")).toString(), "2025-03-10T01:02:03.000Z");  // as held
    EXPECT_EQ(local.value(QStringLiteral("updated_at")).toString(), "2025-03-10T10:02:03.000");
    EXPECT_EQ(local.value(QStringLiteral("is_fixed_income")).toInt(), 1);
    EXPECT_EQ(local.value(QStringLiteral("source_device")).toString(), "desktop");
    EXPECT_EQ(SharedIncome::fromLocalMap(local), income);

    const Json remote = income.toRemoteMap();
    // An absent key and a null one are different things in this row: id and deleted_at are not in
    // it at all, while an unset memo is sent as an explicit null.
    EXPECT_FALSE(remote.contains("id"));
    EXPECT_FALSE(remote.contains("deleted_at"));
    EXPECT_EQ(jsonString(remote["updated_at"]), "2025-03-10T01:02:03.000Z");  // 10:02 in Seoul, sent in UTC
    EXPECT_TRUE(remote["memo"].is_null());
    const Json withoutTimes = mine().toRemoteMap();
    EXPECT_FALSE(withoutTimes.contains("created_at"));
    EXPECT_FALSE(withoutTimes.contains("updated_at"));
    // The clear flag wins over a value passed in the same call. It is needed because an empty
    // optional in copyWith cannot be told from a field that was not given.
    EXPECT_EQ(income.copyWith({.sharedIncomeCategoryId = QStringLiteral("x"), .clearSharedIncomeCategoryId = true})
                  .sharedIncomeCategoryId,
              std::nullopt);

    struct FlagCase {
        Json value;
        bool expected;
    };
    // True and the number 1, whole or real, count as set. Other numbers, the text "1" and null
    // read as false, without an error.
    for (const FlagCase& c : {FlagCase{true, true}, {1, true}, {1.0, true}, {2, false}, {0, false}, {"1", false}, {nullptr, false}}) {
        Json row = remote;
        row["is_fixed_income"] = c.value;
        EXPECT_EQ(SharedIncome::fromRemoteMap(row).isFixedIncome, c.expected) << c.value.dump();
    }
    // Amount and date are stricter than the flag: text in place of a number, or a date with a
    // fraction, throws and is not converted.
    Json textAmount = remote;
    textAmount["amount"] = "5000";
    EXPECT_THROW(SharedIncome::fromRemoteMap(textAmount), Error);
    Json realDate = remote;
    realDate["date"] = 1.5;
    EXPECT_THROW(SharedIncome::fromRemoteMap(realDate), Error);
}

TEST_F(SharedIncomeRepositoryTest, ReadsPullTheWindowAndAnswerFromTheMirror) {
    partnerIncome(at(2025, 3, 1), QStringLiteral("early"));
    partnerIncome(at(2025, 3, 10, 23, 59, 59, 999), QStringLiteral("last ms"));
    partnerIncome(at(2025, 3, 11, 0, 0), QStringLiteral("next day"));
    backend().requestLog().clear();

    EXPECT_EQ(sourcesOf(incomes()), (QStringList{"next day", "last ms", "early"}));
    ASSERT_EQ(requestsTo(QStringLiteral("sync_shared_incomes")), 1);
    EXPECT_FALSE(backend().requestLog().entries().back().query.contains(QStringLiteral("date=")));

    // The end date counts as a whole day: 23:59:59.999 on the 10th is inside, 00:00 on the 11th is
    // outside. A bound at the start of the 10th would lose "last ms".
    EXPECT_EQ(sourcesOf(incomes(std::nullopt, QDate(2025, 3, 10))), (QStringList{"last ms", "early"}));
    EXPECT_EQ(sourcesOf(incomes(QDate(2025, 3, 10), QDate(2025, 3, 10))), (QStringList{"last ms"}));
    EXPECT_EQ(outcomeOf(await(repository->getIncomes(QStringLiteral("  ")))), "Shared group id is required");

    // A failed pull answers nothing from the mirror.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/sync_shared_incomes")});
    EXPECT_TRUE(outcomeOf(await(repository->getIncomes(group))).startsWith(QStringLiteral("Failed to load shared incomes: ")));
}

// An end bound found by adding 24 hours to midnight would stop at 23:00 and drop the 23:30 row.
// The two rows together hold the bound to the next day's midnight: the first has to be inside, the
// second outside.
TEST_F(SharedIncomeRepositoryTest, TheEndDayOfTheAutumnChangeKeepsItsTwentyFifthHour) {
    test::ScopedTimeZone newYork("America/New_York");
    // 2024-11-03 lasts 25 hours in New York: 86,400 s after its midnight is 23:00.
    partnerIncome(at(2024, 11, 3, 23, 30), QStringLiteral("late on the long day"));
    partnerIncome(at(2024, 11, 4, 0, 0), QStringLiteral("next midnight"));
    EXPECT_EQ(sourcesOf(incomes(QDate(2024, 11, 3), QDate(2024, 11, 3))), (QStringList{"late on the long day"}));
}

// A full page does not tell whether more rows follow, so exactly one page of rows costs two
// requests, the second of which brings nothing new.
TEST_F(SharedIncomeRepositoryTest, AFullPageIsAlwaysFollowedByOneMoreRequest) {
    for (int i = 0; i < SharedIncomeRepositoryImpl::kPageSize; ++i) {
        Json row = Json::object();
        row["group_id"] = toStd(group);
        row["cloud_id"] = toStd(QStringLiteral("bulk-%1").arg(i, 4, 10, QLatin1Char('0')));
        row["created_by_user_id"] = toStd(partner->userId());
        row["amount"] = 10.0;
        // The remainder gives ten distinct dates with a hundred rows on each; rows 3 and 13, for
        // example, share one. With so many ties, paging by date alone could repeat or skip rows at
        // a page edge.
        row["date"] = at(2025, 1, 1) + qint64(i % 10) * 60000;  // equal dates: the cloud id orders them
        backend().writeRow(QStringLiteral("sync_shared_incomes"), row);
    }
    backend().requestLog().clear();
    EXPECT_EQ(incomes().size(), SharedIncomeRepositoryImpl::kPageSize);
    EXPECT_EQ(requestsTo(QStringLiteral("sync_shared_incomes")), 2);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(DISTINCT cloud_id) FROM shared_incomes")).toInt(), 1000);
}

TEST_F(SharedIncomeRepositoryTest, VanishedRowsHideButLocalChangesAndCloudlessRowsStay) {
    const QString kept = partnerIncome(at(2025, 3, 2), QStringLiteral("kept"));
    const QString removed = partnerIncome(at(2025, 3, 3), QStringLiteral("deleted by partner"));
    ASSERT_EQ(incomes().size(), 2);
    const auto insertLocal = [&](const QVariant& cloudId, int dirty, const QString& source) {
        db().execute(QStringLiteral("INSERT INTO shared_incomes (group_id, created_by_user_id, amount, date, source, cloud_id, "
                                    "is_dirty) VALUES (?, ?, 1, ?, ?, ?, ?)"),
                     {group, myId, at(2025, 3, 4), source, cloudId, dirty});
    };
    // The three rows differ in what decides their fate: dirty with a cloud id, clean without one,
    // and clean with one the backend does not know. The last is the one that the next read has to
    // hide.
    insertLocal(QStringLiteral("dirty-1"), 1, QStringLiteral("dirty"));
    insertLocal(QVariant(), 0, QStringLiteral("no cloud id"));
    insertLocal(QStringLiteral("gone-1"), 0, QStringLiteral("gone from the backend"));
    const qint64 removedId = localIdOf(removed);
    await(partner->softDeleteShared(QStringLiteral("sync_shared_incomes"), group, removed));

    QStringList shown = sourcesOf(incomes());
    // Two of the rows carry the same date, so their order is not part of this check and is sorted
    // away.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"dirty", "kept", "no cloud id"}));
    EXPECT_FALSE(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_incomes WHERE cloud_id = 'gone-1'")).isNull());
    const auto byId = await(repository->getById(group, removedId));
    ASSERT_TRUE(byId.isSuccess()) << byId.message().toStdString();
    // A hidden row is no error for getById(): the call succeeds with an empty value, whereas
    // deleteIncome() answers "Shared income not found" for one.
    EXPECT_FALSE(byId.value().has_value());
    const auto keptById = await(repository->getById(group, localIdOf(kept)));
    ASSERT_TRUE(keptById.isSuccess() && keptById.value());
    EXPECT_EQ(keptById.value()->source, "kept");
}

// The same cloud id exists in two groups, but the local table keeps one row for it: the one pulled
// first stays, and the other group's row is passed over.
TEST_F(SharedIncomeRepositoryTest, AnotherGroupsRowWithTheSameCloudIdIsNeverReplaced) {
    const QString theirs = partnersGroup();
    for (const QString& inGroup : {group, theirs}) {
        Json row = Json::object();
        row["group_id"] = toStd(inGroup);
        row["cloud_id"] = "shared-cloud-id";
        row["created_by_user_id"] = toStd(partner->userId());
        row["amount"] = inGroup == group ? 1.0 : 2.0;
        row["date"] = at(2025, 3, 1);
        backend().writeRow(QStringLiteral("sync_shared_incomes"), row);
    }
    ASSERT_EQ(incomes().size(), 1);
    EXPECT_TRUE(incomes(std::nullopt, std::nullopt, theirs).isEmpty());  // skipped, and the read still answers
    const QList<Row> mirrored = db().query(QStringLiteral("SELECT group_id, amount FROM shared_incomes WHERE cloud_id = 'shared-cloud-id'"));
    ASSERT_EQ(mirrored.size(), 1);
    EXPECT_EQ(mirrored[0].value(QStringLiteral("group_id")).toString(), group);
    EXPECT_EQ(incomes().size(), 1);
}

TEST_F(SharedIncomeRepositoryTest, SavesCheckTheirInputAndTheBackendBeforeWriting) {
    const QString deletedByPartner = partnerIncome(at(2025, 3, 5));
    // Brings the partner's income into the mirror before it is deleted, which leaves a local copy
    // that still looks alive. Without this read localIdOf() would find no row for it.
    incomes();
    const qint64 deletedLocalId = localIdOf(deletedByPartner);
    await(partner->softDeleteShared(QStringLiteral("sync_shared_incomes"), group, deletedByPartner));
    seedCategory(QStringLiteral("income_salary"), group);

    const auto with = [&](std::function<void(SharedIncome&)> change) {
        SharedIncome income = mine();
        change(income);
        return income;
    };
    struct Case {
        const char* what;
        SharedIncome income;
        QString message;
        int requests;  // what reaches the backend before the answer
    };
    // Infinity has its own case because it is greater than zero and would pass a test for a
    // positive amount; it gets a different message from zero. The last two cases cost one request
    // each, as it takes the backend to tell that a category is unknown or a row was deleted
    // elsewhere.
    const Case cases[] = {
        {"blank group", with([](SharedIncome& i) { i.groupId = QStringLiteral("  "); }), "Shared group id is required", 0},
        {"blank creator", with([](SharedIncome& i) { i.createdByUserId = QStringLiteral(" "); }), "Shared income creator is required", 0},
        {"infinite amount", with([](SharedIncome& i) { i.amount = std::numeric_limits<double>::infinity(); }),
         "Shared income amount is invalid", 0},
        {"zero", with([](SharedIncome& i) { i.amount = 0; }), "Shared income amount must be positive", 0},
        {"unknown category", with([](SharedIncome& i) { i.sharedIncomeCategoryId = QStringLiteral("nope"); }),
         "Shared income category not found", 1},
        {"edit of an income deleted elsewhere",
         with([&](SharedIncome& i) {
             i.id = deletedLocalId;
             i.cloudId = deletedByPartner;
         }),
         "Shared income not found", 1},
    };
    const int mirrored = db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_incomes")).toInt();
    const size_t remoteRows = backend().rows(QStringLiteral("sync_shared_incomes")).size();
    for (const Case& c : cases) {
        backend().requestLog().clear();
        EXPECT_EQ(outcomeOf(await(repository->saveIncome(c.income))), c.message) << c.what;
        EXPECT_EQ(int(backend().requestLog().entries().size()), c.requests) << c.what;
        EXPECT_EQ(backend().requestLog().count("POST", QString()), 0) << c.what;
    }
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_incomes")).toInt(), mirrored);
    EXPECT_EQ(backend().rows(QStringLiteral("sync_shared_incomes")).size(), remoteRows);

    // A category of blanks saves uncategorised; a known one is kept.
    const auto blankCategory = await(repository->saveIncome(with([](SharedIncome& i) { i.sharedIncomeCategoryId = QStringLiteral("   "); })));
    ASSERT_TRUE(blankCategory.isSuccess()) << blankCategory.message().toStdString();
    EXPECT_TRUE(db().queryValue(QStringLiteral("SELECT shared_income_category_id FROM shared_incomes WHERE id = ?"),
                                {blankCategory.value()})
                    .isNull());
    const auto known = await(repository->saveIncome(with([](SharedIncome& i) { i.sharedIncomeCategoryId = QStringLiteral(" income_salary "); })));
    ASSERT_TRUE(known.isSuccess()) << known.message().toStdString();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT shared_income_category_id FROM shared_incomes WHERE id = ?"), {known.value()}).toString(),
              "income_salary");

    // The same moved income twice: one backend row, one local row.
    SharedIncome moved = mine(700.0, QStringLiteral("moved"));
    // The caller picks the cloud id in advance, which is what lets the second save recognise the
    // first. Repeating a move therefore gives back the same local id and adds nothing.
    moved.cloudId = QStringLiteral("moved-cloud-id");
    const auto first = await(repository->saveMovedIncome(moved));
    const auto second = await(repository->saveMovedIncome(moved));
    ASSERT_TRUE(first.isSuccess() && second.isSuccess()) << second.message().toStdString();
    EXPECT_EQ(first.value(), second.value());
    int remoteCopies = 0;
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_incomes")))
        remoteCopies += jsonString(row["cloud_id"]) == QLatin1String("moved-cloud-id") ? 1 : 0;
    EXPECT_EQ(remoteCopies, 1);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_incomes WHERE cloud_id = 'moved-cloud-id'")).toInt(), 1);
}

TEST_F(SharedIncomeRepositoryTest, APlainMemberMayNotEditAnotherMembersIncome) {
    const QString theirs = partnersGroup();
    const QString cloudId = partnerIncome(at(2025, 3, 6), QStringLiteral("partner's"), 1000.0, theirs);
    // Pulls the row first, so that the edited copy has the local id which the save and the delete
    // work with.
    const QList<SharedIncome> read = incomes(std::nullopt, std::nullopt, theirs);
    ASSERT_EQ(read.size(), 1);
    SharedIncome edited = read.first();
    edited.amount = 1.0;
    const auto saved = await(repository->saveIncome(edited));
    EXPECT_EQ(saved.message(), "not_authorized: Failed to save shared income");
    EXPECT_TRUE(isSharedLedgerNotAuthorized(saved.message()));
    // Still 1000.0 and not 1.0: the mirror keeps the old amount when the edit is refused.
    EXPECT_DOUBLE_EQ(db().queryValue(QStringLiteral("SELECT amount FROM shared_incomes WHERE cloud_id = ?"), {cloudId}).toDouble(), 1000.0);
    EXPECT_EQ(await(repository->deleteIncome(theirs, *edited.id)).message(), "not_authorized: Failed to delete shared income");
}

TEST_F(SharedIncomeRepositoryTest, DeletesSoftDeleteOrHideWhatTheBackendNoLongerHas) {
    const auto saved = await(repository->saveIncome(mine()));
    ASSERT_TRUE(saved.isSuccess()) << saved.message().toStdString();
    ASSERT_TRUE(await(repository->deleteIncome(group, saved.value())).isSuccess());
    const QString localDeletion =
        db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_incomes WHERE id = ?"), {saved.value()}).toString();
    EXPECT_TRUE(localDeletion.endsWith(u'Z'));
    EXPECT_EQ(jsonString(backendRows(QStringLiteral("sync_shared_incomes"), group).back()["deleted_at"]).isEmpty(), false);
    // A second delete is not a silent success: the row is already hidden and counts as not found.
    EXPECT_EQ(outcomeOf(await(repository->deleteIncome(group, saved.value()))), "Shared income not found");

    // A row the backend never had (or lost): hidden here, and the delete succeeds.
    db().execute(QStringLiteral("INSERT INTO shared_incomes (group_id, created_by_user_id, amount, date, cloud_id) VALUES (?, ?, 1, ?, 'gone')"),
                 {group, myId, at(2025, 3, 1)});
    const qint64 gone = localIdOf(QStringLiteral("gone"));
    backend().requestLog().clear();
    EXPECT_TRUE(await(repository->deleteIncome(group, gone)).isSuccess());
    // There is nothing to patch in the backend, so no PATCH is sent.
    EXPECT_EQ(backend().requestLog().count("PATCH", QString()), 0);
    EXPECT_FALSE(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_incomes WHERE id = ?"), {gone}).isNull());
}

TEST_F(SharedIncomeRepositoryTest, SourcesAndCountsComeFromTheMirror) {
    const char* sources[] = {"Eleven", "Seven", "Twelve", "Ten", "Three", "Nine", "One"};
    for (int i = 0; i < 7; ++i) partnerIncome(at(2025, 3, 1 + i), QString::fromLatin1(sources[i]));
    partnerIncome(at(2025, 2, 1), QStringLiteral("One"));  // an older use of a newer source
    incomes();
    // The text is trimmed to "e", which all seven sources contain. Newest first and cut at five,
    // that leaves out "Seven" and "Eleven", while "One" is listed once and keeps its March rank in
    // spite of the February row.
    EXPECT_EQ(await(repository->suggestSources(group, QStringLiteral(" e "))), (QStringList{"One", "Nine", "Three", "Ten", "Twelve"}));
    // "_" stays a wildcard: any letter before an "n".
    EXPECT_EQ(await(repository->suggestSources(group, QStringLiteral("_n"))), (QStringList{"One", "Nine", "Ten", "Seven", "Eleven"}));
    {
        test::StatementLog log(db());
        // Blank text or an empty group is answered before the database is asked, so no statement
        // is logged.
        EXPECT_TRUE(await(repository->suggestSources(group, QStringLiteral("  "))).isEmpty());
        EXPECT_TRUE(await(repository->suggestSources(QString(), QStringLiteral("a"))).isEmpty());
        EXPECT_TRUE(log.statements().isEmpty());
    }

    SharedIncome categorised = mine();
    seedCategory(QStringLiteral("income_bonus"), group);
    categorised.sharedIncomeCategoryId = QStringLiteral("income_bonus");
    ASSERT_TRUE(await(repository->saveIncome(categorised)).isSuccess());
    EXPECT_EQ(await(repository->countByCategoryId(QStringLiteral("income_bonus"), group)).value(), 1);
    EXPECT_EQ(outcomeOf(await(repository->countByCategoryId(QStringLiteral("income_bonus"), QStringLiteral(" ")))),
              "Shared income category id is required");

    EXPECT_TRUE(await(repository->hasAnyIncome(group)).value());
    // The value is an optional inside the result, so both are checked before use. The February row
    // decides, though it was written last of the partner's.
    const auto earliest = await(repository->getEarliestIncomeDate(group));
    ASSERT_TRUE(earliest.isSuccess() && earliest.value());
    EXPECT_EQ(earliest.value()->toMSecsSinceEpoch(), at(2025, 2, 1));
}

}  // namespace
}  // namespace quillet
