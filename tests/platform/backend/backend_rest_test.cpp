/*
 * Checks table access through the client's query builder against a development backend: filters,
 * ordering, paging, upserts, single-row reads, updates, deletes and the separation of users.
 * Queries are built up by chained calls and sent when their result is awaited. Tests mostly write
 * as Alice and compare the rows that come back, with Bob as a second user where isolation or
 * interleaved writes matter. The last two tests cover the version number that the backend gives to
 * synced rows, which lets a client ask for what changed since its last read.
 */
#include "support/dev_backend_fixture.h"

#include "platform/backend/backend_errors.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::DevTable;

class BackendRestTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        backend().registerTable(DevTable{.name = QStringLiteral("notes"), .primaryKey = {QStringLiteral("id")}});
        // The key includes the user, so two users may hold the same cloud id. Writes to this table
        // also give a row a new sync version.
        backend().registerTable(DevTable{.name = QStringLiteral("sync_items"),
                                          .primaryKey = {QStringLiteral("user_id"), QStringLiteral("cloud_id")},
                                          .syncVersioned = true});
        // Besides its id, this table has a unique pair of user and device, so an upsert can be
        // aimed at a key other than the primary one.
        backend().registerTable(DevTable{.name = QStringLiteral("devices"),
                                          .primaryKey = {QStringLiteral("id")},
                                          .uniqueKeys = {{QStringLiteral("user_id"), QStringLiteral("device_id")}}});
        alice = signedInClient(QStringLiteral("alice@example.com"));
    }

    // Runs the query and keeps the rows in the order received, so a caller that compares several
    // titles must order the query. A null or missing title shows up as "<null>".
    std::vector<QString> titles(const TableQuery& query) {
        std::vector<QString> result;
        for (const Json& row : await(query.rows())) result.push_back(jsonString(row.value("title", Json()), QStringLiteral("<null>")));
        return result;
    }

    // The rows are chosen to tell filters apart: amounts rise with the titles, c has no memo, b
    // has no rank, and a and b differ in the case of their first memo letter. No owner is sent, so
    // they belong to Alice.
    void seedNotes() {
        await(alice->from(QStringLiteral("notes"))
                  .insert(std::vector<Json>{
                      {{"title", "a"}, {"amount", 10}, {"memo", "Coffee"}, {"done", true}, {"rank", 2}},
                      {{"title", "b"}, {"amount", 20}, {"memo", "coffee beans"}, {"done", false}, {"rank", nullptr}},
                      {{"title", "c"}, {"amount", 30}, {"memo", nullptr}, {"done", false}, {"rank", 1}},
                      {{"title", "d"}, {"amount", 40}, {"memo", "Tea"}, {"done", true}, {"rank", 3}},
                  })
                  .execute());
    }

    std::unique_ptr<BackendClient> alice;
};

TEST_F(BackendRestTest, EveryFilterSelectsExactlyItsRows) {
    seedNotes();
    struct Case {
        const char* name;
        std::function<void(TableQuery&)> apply;
        std::vector<QString> want;
    };
    // Comparing with null is neither true nor false, so "not Tea" leaves out c along with d. The
    // pattern "%offee%" matches a and b because it skips the letter whose case differs, whereas
    // "coffee%" matches b alone. The value "zz" in the list matches no row and is simply ignored.
    const std::vector<Case> cases = {
        {"eq", [](TableQuery& q) { q.eq(QStringLiteral("amount"), 20); }, {"b"}},
        {"neq skips null", [](TableQuery& q) { q.neq(QStringLiteral("memo"), "Tea"); }, {"a", "b"}},
        {"gt", [](TableQuery& q) { q.gt(QStringLiteral("amount"), 20); }, {"c", "d"}},
        {"gte", [](TableQuery& q) { q.gte(QStringLiteral("amount"), 20); }, {"b", "c", "d"}},
        {"lt", [](TableQuery& q) { q.lt(QStringLiteral("amount"), 20); }, {"a"}},
        {"lte", [](TableQuery& q) { q.lte(QStringLiteral("amount"), 20); }, {"a", "b"}},
        {"in", [](TableQuery& q) { q.in(QStringLiteral("title"), {"a", "d", "zz"}); }, {"a", "d"}},
        {"like is case-sensitive", [](TableQuery& q) { q.like(QStringLiteral("memo"), QStringLiteral("%offee%")); }, {"a", "b"}},
        {"like", [](TableQuery& q) { q.like(QStringLiteral("memo"), QStringLiteral("coffee%")); }, {"b"}},
        {"ilike", [](TableQuery& q) { q.ilike(QStringLiteral("memo"), QStringLiteral("COFFEE%")); }, {"a", "b"}},
        {"is null", [](TableQuery& q) { q.is(QStringLiteral("memo"), IsValue::null); }, {"c"}},
        {"is true", [](TableQuery& q) { q.is(QStringLiteral("done"), IsValue::trueValue); }, {"a", "d"}},
        {"is false", [](TableQuery& q) { q.is(QStringLiteral("done"), IsValue::falseValue); }, {"b", "c"}},
        {"eq on a boolean", [](TableQuery& q) { q.eq(QStringLiteral("done"), true); }, {"a", "d"}},
        {"two filters", [](TableQuery& q) { q.gt(QStringLiteral("amount"), 10).eq(QStringLiteral("done"), false); }, {"b", "c"}},
    };
    for (const Case& c : cases) {
        // A new query for each case, since filters are added in place and would otherwise pile up.
        TableQuery query = alice->from(QStringLiteral("notes")).select();
        c.apply(query);
        // Without an order the backend may return rows in any sequence, and the comparison of
        // titles depends on it.
        query.order(QStringLiteral("title"));
        EXPECT_EQ(titles(query), c.want) << c.name;
    }
}

TEST_F(BackendRestTest, OrdersWithNullsFirstOrLastAndPagesByRange) {
    seedNotes();
    auto ordered = [&](OrderOptions options) {
        return titles(alice->from(QStringLiteral("notes")).select().order(QStringLiteral("rank"), options));
    };
    // Ranks are c 1, a 2, d 3 and b null. Unless told otherwise, null sorts as if it were the
    // largest value: last when ascending, first when descending. The two lines after that override
    // this in both directions.
    EXPECT_EQ(ordered({}), (std::vector<QString>{"c", "a", "d", "b"}));  // nulls last ascending
    EXPECT_EQ(ordered({.ascending = false}), (std::vector<QString>{"b", "d", "a", "c"}));
    EXPECT_EQ(ordered({.nulls = NullsOrder::first}), (std::vector<QString>{"b", "c", "a", "d"}));
    EXPECT_EQ(ordered({.ascending = false, .nulls = NullsOrder::last}), (std::vector<QString>{"d", "a", "c", "b"}));
    // The second order only settles ties of the first. Done rows come first as a (10) and d (40),
    // then the others as b (20) and c (30).
    EXPECT_EQ(titles(alice->from(QStringLiteral("notes")).select().order(QStringLiteral("done"), {.ascending = false}).order(QStringLiteral("amount"))),
              (std::vector<QString>{"a", "d", "b", "c"}));

    // Both ends of a range count and positions start at 0, so 1 to 2 gives two rows.
    EXPECT_EQ(titles(alice->from(QStringLiteral("notes")).select().order(QStringLiteral("amount")).range(1, 2)), (std::vector<QString>{"b", "c"}));
    EXPECT_EQ(titles(alice->from(QStringLiteral("notes")).select().order(QStringLiteral("amount")).limit(1).offset(3)), (std::vector<QString>{"d"}));
    // Four rows fill positions 0 to 3. A page that starts beyond them is empty, not an error, so a
    // caller can page until nothing comes back.
    EXPECT_TRUE(titles(alice->from(QStringLiteral("notes")).select().range(4, 9)).empty());
}

TEST_F(BackendRestTest, ValuesWithReservedCharactersAndKoreanTextSelectExactlyTheirRows) {
    // These titles contain characters that separate values in a filter or parts of a URL. The
    // plain "a" and "b" are there as traps: if "a,b" were split at its comma, those rows would be
    // selected instead.
    const std::vector<QString> tricky = {
        QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("(paren)"), QStringLiteral("1.5.2"),
        QStringLiteral("편의점 커피"), QStringLiteral("a&b=c+d"), QStringLiteral("back\\slash"), QStringLiteral("a"), QStringLiteral("b"),
        QStringLiteral("%25 #frag"),
    };
    std::vector<Json> rows;
    for (const QString& title : tricky) rows.push_back(Json{{"title", title}});
    await(alice->from(QStringLiteral("notes")).insert(rows).execute());

    for (const QString& title : tricky) {
        // Expects exactly one row, so a value that is cut short, decoded twice or matched too
        // widely fails.
        EXPECT_EQ(titles(alice->from(QStringLiteral("notes")).select().eq(QStringLiteral("title"), title)), std::vector<QString>{title}) << title.toStdString();
    }
    auto inTitles = titles(alice->from(QStringLiteral("notes")).select().in(QStringLiteral("title"), {QStringLiteral("a,b"), QStringLiteral("(paren)"), QStringLiteral("say \"hi\""), QStringLiteral("편의점 커피")}).order(QStringLiteral("title")));
    // Sorting both lists here keeps the backend's collation out of the comparison.
    std::sort(inTitles.begin(), inTitles.end());
    std::vector<QString> want = {QStringLiteral("(paren)"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("편의점 커피")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(inTitles, want);
    EXPECT_EQ(titles(alice->from(QStringLiteral("notes")).select().like(QStringLiteral("title"), QStringLiteral("편의점%"))), std::vector<QString>{QStringLiteral("편의점 커피")});
}

TEST_F(BackendRestTest, ColumnNamesOutsideTheIdentifierFormAreRefusedBeforeAnyRequest) {
    // Counting requests before and after shows that the names are refused on the client. None of
    // the calls below is awaited; the exception comes while the query is being built.
    const int before = backend().requestLog().count({}, QStringLiteral("/rest"));
    // Placed in a URL as it stands, this name would add a second filter on another column.
    EXPECT_THROW(alice->from(QStringLiteral("notes")).eq(QStringLiteral("title=eq.x&user_id"), 1), Error);
    EXPECT_THROW(alice->from(QStringLiteral("notes;drop")), Error);
    EXPECT_THROW(alice->from(QStringLiteral("notes")).select(QStringLiteral("title,(select)")), Error);
    EXPECT_EQ(backend().requestLog().count({}, QStringLiteral("/rest")), before);
}

TEST_F(BackendRestTest, UpsertMergesByKeyAndNeverAddsASecondRow) {
    // Builds a fresh query for each use, so nothing carries over from one call to the next.
    auto table = [&] { return alice->from(QStringLiteral("sync_items")); };
    await(table().upsert(Json{{"cloud_id", "c1"}, {"memo", "first"}, {"amount", 1}}).execute());
    await(table().upsert(Json{{"cloud_id", "c1"}, {"memo", "second"}}).execute());
    const auto rows = await(table().select().rows());
    ASSERT_EQ(rows.size(), 1u);
    // Both writes hit the key of user and "c1", so the second changes the memo of the existing
    // row.
    EXPECT_EQ(rows[0]["memo"], "second");
    EXPECT_EQ(rows[0]["amount"], 1);  // columns not sent are kept

    // A named unique key decides too; ignore-duplicates keeps the old row.
    await(alice->from(QStringLiteral("devices")).upsert(Json{{"device_id", "pc"}, {"platform", "windows"}}, {.onConflict = {"user_id", "device_id"}}).execute());
    // The user is part of the conflict key but is not sent; the backend fills it in, and the row
    // written just before is found and changed.
    await(alice->from(QStringLiteral("devices")).upsert(Json{{"device_id", "pc"}, {"platform", "linux"}}, {.onConflict = {"user_id", "device_id"}}).execute());
    await(alice->from(QStringLiteral("devices")).upsert(Json{{"device_id", "pc"}, {"platform", "mac"}}, {.onConflict = {"user_id", "device_id"}, .ignoreDuplicates = true}).execute());
    const auto devices = await(alice->from(QStringLiteral("devices")).select().rows());
    ASSERT_EQ(devices.size(), 1u);
    // Windows became linux through the merge, and mac was dropped because duplicates were to be
    // ignored.
    EXPECT_EQ(devices[0]["platform"], "linux");

    // A plain insert of a taken key is refused with the database's code.
    try {
        // No id is sent, so the clash is on the unique pair of user and device, not on the primary
        // key.
        await(alice->from(QStringLiteral("devices")).insert(Json{{"device_id", "pc"}}).execute());
        FAIL() << "duplicate accepted";
    } catch (const BackendError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("23505"));
        EXPECT_EQ(error.status(), 409);
        EXPECT_FALSE(error.details().isEmpty());
    }
}

TEST_F(BackendRestTest, MaybeSingleAndSingleTellNoneOneAndMany) {
    seedNotes();
    auto notes = [&] { return alice->from(QStringLiteral("notes")).select(); };
    // maybeSingle tells three outcomes apart: no row gives an empty value, one row gives that row,
    // and more than one is an error.
    EXPECT_FALSE(await(notes().eq(QStringLiteral("title"), "zz").maybeSingle()).has_value());
    EXPECT_EQ((*await(notes().eq(QStringLiteral("title"), "a").maybeSingle()))["amount"], 10);
    try {
        // Rows a and d are both done, so one of them must not be picked silently.
        await(notes().eq(QStringLiteral("done"), true).maybeSingle());
        FAIL() << "two rows accepted";
    } catch (const BackendError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("PGRST116"));
    }
    // Unlike maybeSingle, single also treats the absence of a row as an error.
    EXPECT_THROW(await(notes().eq(QStringLiteral("title"), "zz").single()), BackendError);
    EXPECT_EQ(await(notes().eq(QStringLiteral("title"), "d").single())["memo"], "Tea");
}

TEST_F(BackendRestTest, UpdateAndDeleteTellWhetherTheyMatchedAndReturnRowsOnRequest) {
    seedNotes();
    // The result is the number of rows matched. Zero is a normal answer, so a caller that needs
    // the row to exist must check the count; b and c make 2 in the next call.
    EXPECT_EQ(await(alice->from(QStringLiteral("notes")).update(Json{{"memo", "x"}}).eq(QStringLiteral("title"), "zz").execute()), 0);
    EXPECT_EQ(await(alice->from(QStringLiteral("notes")).update(Json{{"memo", "x"}}).eq(QStringLiteral("done"), false).execute()), 2);
    // A select after an update asks for the changed rows instead of a count, limited to the named
    // columns.
    const auto updated = await(alice->from(QStringLiteral("notes")).update(Json{{"memo", "y"}}).eq(QStringLiteral("title"), "a").select(QStringLiteral("title,memo")).rows());
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0], (Json{{"title", "a"}, {"memo", "y"}}));
    // When nothing matches, the returned list is empty and there is no error.
    EXPECT_TRUE(await(alice->from(QStringLiteral("notes")).update(Json{{"memo", "y"}}).eq(QStringLiteral("title"), "zz").select().rows()).empty());

    EXPECT_EQ(await(alice->from(QStringLiteral("notes")).remove().in(QStringLiteral("title"), {"a", "b"}).execute()), 2);
    EXPECT_EQ(titles(alice->from(QStringLiteral("notes")).select().order(QStringLiteral("title"))), (std::vector<QString>{"c", "d"}));
}

TEST_F(BackendRestTest, AUserNeverReadsChangesOrDeletesAnotherUsersRows) {
    seedNotes();
    auto bob = signedInClient(QStringLiteral("bob@example.com"));
    EXPECT_TRUE(await(bob->from(QStringLiteral("notes")).select().rows()).empty());
    // Another user's rows behave as if they did not exist: the update and the delete report 0 rows
    // and no error.
    EXPECT_EQ(await(bob->from(QStringLiteral("notes")).update(Json{{"memo", "hacked"}}).neq(QStringLiteral("title"), "").execute()), 0);
    EXPECT_EQ(await(bob->from(QStringLiteral("notes")).remove().neq(QStringLiteral("title"), "").execute()), 0);
    // Writing a row in Alice's name, or taking over her key by upsert, is refused.
    const QString aliceId = userIdOf(*alice);
    // A write that names another owner is an error, in contrast to the silent zero above.
    try {
        await(bob->from(QStringLiteral("notes")).insert(Json{{"title", "x"}, {"user_id", aliceId}}).execute());
        FAIL() << "row in another user's name accepted";
    } catch (const BackendError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("42501"));
    }
    await(alice->from(QStringLiteral("sync_items")).upsert(Json{{"cloud_id", "c1"}, {"memo", "mine"}}).execute());
    // Bob could have a "c1" of his own, as the user is part of the key. Naming Alice as the owner
    // is what aims this at her row.
    EXPECT_THROW(await(bob->from(QStringLiteral("sync_items")).upsert(Json{{"cloud_id", "c1"}, {"user_id", aliceId}, {"memo", "bob"}}).execute()), BackendError);
    // Signed out: nothing at all.
    auto anonymous = newClient();
    // Without a session a read succeeds but finds nothing.
    EXPECT_TRUE(await(anonymous->from(QStringLiteral("notes")).select().rows()).empty());

    // Read again as Alice at the end, because a refused or empty answer to Bob does not by itself
    // show that her rows stayed as they were.
    EXPECT_EQ(await(alice->from(QStringLiteral("notes")).select().rows()).size(), 4u);
    EXPECT_EQ(await(alice->from(QStringLiteral("sync_items")).select().single())["memo"], "mine");
}

TEST_F(BackendRestTest, SyncVersionStrictlyIncreasesAcrossInsertsUpdatesAndSoftDeletes) {
    auto bob = signedInClient(QStringLiteral("bob@example.com"));
    auto items = [](BackendClient& client) { return client.from(QStringLiteral("sync_items")); };
    std::vector<qint64> versions;
    // Execute gives back no version, so it is read in a separate request after the write.
    auto versionOf = [&](const QString& cloudId) {
        return await(items(*alice).select(QStringLiteral("sync_version")).eq(QStringLiteral("cloud_id"), cloudId).single())["sync_version"].get<qint64>();
    };
    await(items(*alice).insert(Json{{"cloud_id", "c1"}}).execute());
    versions.push_back(versionOf(QStringLiteral("c1")));
    await(items(*bob).insert(Json{{"cloud_id", "b1"}}).execute());  // another user's write in between
    // Versions within one batch follow the order of its rows: c2 is inserted first and gets the
    // lower number, then c1 is edited. That is why c2 is recorded before c1 below.
    await(items(*alice).upsert(std::vector<Json>{{{"cloud_id", "c2"}}, {{"cloud_id", "c1"}, {"memo", "edit"}}}).execute());
    versions.push_back(versionOf(QStringLiteral("c2")));
    versions.push_back(versionOf(QStringLiteral("c1")));
    await(items(*alice).update(Json{{"memo", "again"}}).eq(QStringLiteral("cloud_id"), "c2").execute());
    versions.push_back(versionOf(QStringLiteral("c2")));
    // A soft delete is an ordinary update that sets a date. The row stays and gets a new version,
    // so a client reading changes learns of the deletion.
    await(items(*alice).update(Json{{"deleted_at", "2025-03-10T00:00:00.000Z"}}).eq(QStringLiteral("cloud_id"), "c1").execute());
    versions.push_back(versionOf(QStringLiteral("c1")));
    // Versions were recorded in the order of the writes, so each must exceed the one before, even
    // with Bob's insert in between. Gaps are allowed.
    for (size_t i = 1; i < versions.size(); ++i) EXPECT_GT(versions[i], versions[i - 1]) << i;

    // The third version belongs to c1 after the batch. Only the update of c2 and the soft delete
    // of c1 came later, so those two rows return, each once and with its newest version.
    const auto changed = await(items(*alice).select().gt(QStringLiteral("sync_version"), versions[2]).order(QStringLiteral("sync_version")).rows());
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0]["cloud_id"], "c2");
    EXPECT_EQ(changed[1]["cloud_id"], "c1");
}

// Pages in `sync_version` order come from the backend's index: they must be
// the rows and the order a scan of the whole table gives, after inserts,
// updates that move a row to the end, removals and another user's writes.
TEST_F(BackendRestTest, PagesBySyncVersionMatchAScanOfTheTable) {
    auto bob = signedInClient(QStringLiteral("bob@example.com"));
    auto items = [](BackendClient& client) { return client.from(QStringLiteral("sync_items")); };
    // Alice's and Bob's writes alternate, so her versions are not consecutive. Her memo is "y" for
    // 0, 3, 6 and 9, and "x" for the rest.
    for (int i = 0; i < 12; ++i) {
        await(items(*alice).upsert(Json{{"cloud_id", "a" + std::to_string(i)}, {"memo", i % 3 ? "x" : "y"}}).execute());
        await(items(*bob).upsert(Json{{"cloud_id", "b" + std::to_string(i)}}).execute());
    }
    // Names the same row twice in one batch. Both edits are applied in turn, so "twice" is what
    // remains, and a3 moves towards the end.
    await(items(*alice).upsert(std::vector<Json>{{{"cloud_id", "a3"}, {"memo", "edited"}}, {{"cloud_id", "a3"}, {"memo", "twice"}}}).execute());
    await(items(*alice).update(Json{{"memo", "y"}}).eq(QStringLiteral("cloud_id"), "a0").execute());
    await(items(*alice).remove().eq(QStringLiteral("cloud_id"), "a5").execute());

    // What a scan gives: Alice's rows by version.
    std::vector<Json> mine;
    // Reads the backend's table directly, which holds the rows of both users, so Bob's have to be
    // left out by hand.
    for (const Json& row : backend().rows(QStringLiteral("sync_items")))
        if (row["user_id"] == toStd(userIdOf(*alice))) mine.push_back(row);
    std::sort(mine.begin(), mine.end(), [](const Json& a, const Json& b) { return a["sync_version"] < b["sync_version"]; });
    // Twelve rows less the removed a5 leave 11. By version they run a1, a2, a4, a6 to a11, then a3
    // and a0, which were written last.
    ASSERT_EQ(mine.size(), 11u);
    EXPECT_EQ(mine.back()["cloud_id"], "a0");
    EXPECT_EQ(mine[mine.size() - 2]["memo"], "twice");
    auto cloudIds = [](const std::vector<Json>& rows) {
        std::vector<std::string> ids;
        for (const Json& row : rows) ids.push_back(row["cloud_id"].get<std::string>());
        return ids;
    };
    // Works out the page in plain steps whose order matters: filter, then direction, then offset,
    // then limit. A null memo means no memo filter, and the offset is capped so that erasing never
    // runs past the end.
    auto expected = [&](qint64 after, const char* memo, size_t offset, size_t limit, bool descending) {
        std::vector<Json> rows;
        for (const Json& row : mine)
            if (row["sync_version"].get<qint64>() > after && (!memo || row["memo"] == memo)) rows.push_back(row);
        if (descending) std::reverse(rows.begin(), rows.end());
        rows.erase(rows.begin(), rows.begin() + qsizetype(std::min(offset, rows.size())));
        if (rows.size() > limit) rows.resize(limit);
        return cloudIds(rows);
    };
    struct Case {
        qint64 after;
        const char* memo;
        size_t offset;
        size_t limit;
        bool descending;
    };
    // The fifth row by version is a7, so six rows follow it: a8 to a11, a3 and a0.
    const qint64 middle = mine[4]["sync_version"].get<qint64>();
    // For example, {middle, "x", 1, 100, true} keeps a8, a10 and a11, turns them round and skips
    // one, leaving a10 and a8. The last case starts after the highest version and must come back
    // empty.
    const Case cases[] = {{-1, nullptr, 0, 4, false}, {middle, nullptr, 0, 4, false}, {middle, nullptr, 0, 100, false},
                          {-1, "y", 0, 100, false},   {-1, nullptr, 3, 2, false},     {-1, nullptr, 0, 1, true},
                          {middle, "x", 1, 100, true}, {mine.back()["sync_version"].get<qint64>(), nullptr, 0, 10, false}};
    for (const Case& c : cases) {
        TableQuery query = items(*alice).select();
        // A negative start means no version filter at all, so the query is also tried without a
        // lower bound.
        if (c.after >= 0) query.gt(QStringLiteral("sync_version"), c.after);
        if (c.memo) query.eq(QStringLiteral("memo"), c.memo);
        // Range takes the last position, not a count, hence the minus one: offset 3 with limit 2
        // asks for 3 to 4.
        query.order(QStringLiteral("sync_version"), OrderOptions{.ascending = !c.descending}).range(int(c.offset), int(c.offset + c.limit - 1));
        EXPECT_EQ(cloudIds(await(query.rows())), expected(c.after, c.memo, c.offset, c.limit, c.descending))
            << c.after << " " << (c.memo ? c.memo : "-") << " " << c.offset << " " << c.limit << " " << c.descending;
    }
}

}  // namespace
}  // namespace quillet
