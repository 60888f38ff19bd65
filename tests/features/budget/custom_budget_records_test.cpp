/*
 * Checks how custom budgets and their history turn into database rows and back, and what is passed
 * on for synchronising. The plain tests convert between entities and rows without a database. The
 * others write through the two data sources, then compare the stored row with what the push target
 * recorded. A write marks its row as dirty and stamps it with the time of the fake clock, and a
 * delete keeps the row with a deletion time. The push target is registered on the shared database
 * object, so it must be removed again before the fixture ends.
 */
#include "features/budget/data/custom_budget_data_source.h"
#include "features/budget/data/custom_budget_history_data_source.h"

#include "data/row_push_target.h"
#include "models/row_values.h"

#include "budget_test_env.h"

namespace quillet {
namespace {

using test::at;

// Takes the place of the backend and keeps what it is given in the order of the calls. Changed
// rows and deletes go into separate lists, because a deleted row can arrive either way.
struct RecordingPushTarget : RowPushTarget {
    QList<std::pair<QString, Row>> rows;
    QStringList deletes;
    void pushRow(const QString& table, const Row& row) override { rows.append({table, row}); }
    // Written as table:local id:cloud id. With no cloud id nothing follows the last colon, so the
    // two cases can be told apart in a comparison.
    void pushDelete(const QString& table, const QString& localId, const std::optional<QString>& cloudId) override {
        deletes << table + ":" + localId + ":" + cloudId.value_or(QString());
    }
    bool isPushSessionActive() const override { return true; }
};

// Neither the creation nor the update time is set here, so the times found in a stored row come
// from the data source. The repeat interval is absent, as the budget is a one-off.
CustomBudgetEntity trip() {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("5b1c3f9e-8f61-4d6b-9a43-2c1e0f7d8a11");
    budget.name = QStringLiteral("Trip");
    budget.emoji = QStringLiteral("✈️");
    budget.amount = 300000;
    budget.categoryIds = {QStringLiteral("food"), QStringLiteral("transport")};
    budget.periodType = CustomBudgetPeriodType::oneOff;
    budget.startDate = at(2024, 7, 1, 0);
    budget.endDate = at(2024, 7, 10, 0);
    return budget;
}

class CustomBudgetRecordsTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        // The database object gets a plain pointer to a member of the fixture. TearDown() has to
        // take it back, or it would point to a destroyed object in the next test.
        ExpenseDatabase::instance().setRowPushTarget(&push);
    }
    void TearDown() override {
        ExpenseDatabase::instance().setRowPushTarget(nullptr);
        BudgetDatabaseTest::TearDown();
    }
    // Reads the row itself, without a condition on deleted_at, so rows that the data source hides
    // can still be inspected. The id must exist, because the result is dereferenced unchecked.
    Row stored(const QString& id) { return *db->queryFirst(QStringLiteral("SELECT * FROM custom_budgets WHERE id = ?"), {id}); }

    RecordingPushTarget push;
    CustomBudgetDataSource budgets;
    CustomBudgetHistoryDataSource history;
};

TEST(CustomBudgetRecordTest, StoredValuesReadWithTheEditionsRules) {
    struct Case {
        QVariant categoryIds;
        QStringList want;
    };
    // Text entries of a JSON array are kept and others dropped, so [1, "food"] gives just "food".
    // An object, broken JSON or NULL gives an empty list instead of an error, so a bad list does
    // not cost the user the whole budget.
    const Case cases[] = {
        {QStringLiteral("[\"food\",\"cafe\"]"), {"food", "cafe"}},
        {QStringLiteral("[1, \"food\"]"), {"food"}},
        {QStringLiteral("{\"food\": 1}"), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral(""), {}},
        {QVariant(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CustomBudgetEntity::decodeCategoryIds(c.categoryIds), c.want) << c.categoryIds.toString().toStdString();

    // Values outside the known ones fall back instead of failing. Rollover is on for exactly 1, so
    // 2 reads as off, and the unknown type "weekly" reads as monthly.
    Row row{{"id", "b1"}, {"start_date", "2024-05-01T00:00:00.000"}, {"rollover_enabled", 2}, {"period_type", "weekly"}};
    CustomBudgetEntity budget = CustomBudgetEntity::fromMap(row);
    EXPECT_FALSE(budget.rolloverEnabled);
    EXPECT_EQ(budget.periodType, CustomBudgetPeriodType::monthly);
    EXPECT_EQ(budget.name, "");
    EXPECT_EQ(budget.amount, 0);
    row.set("rollover_enabled", 1);
    row.set("period_type", "every_n_days");
    budget = CustomBudgetEntity::fromMap(row);
    EXPECT_TRUE(budget.rolloverEnabled);
    EXPECT_EQ(budget.periodType, CustomBudgetPeriodType::everyNDays);
    EXPECT_EQ(budget.startDate, at(2024, 5, 1, 0));

    // The start date has no sensible fallback, since the periods are counted from it. A missing or
    // unreadable one therefore throws. A history row that holds nothing but its budget id is
    // refused as well.
    EXPECT_THROW(CustomBudgetEntity::fromMap(Row{{"id", "b2"}}), RecordFormatError);
    EXPECT_THROW(CustomBudgetEntity::fromMap(Row{{"id", "b3"}, {"start_date", "someday"}}), RecordFormatError);
    EXPECT_THROW(CustomBudgetHistoryEntity::fromMap(Row{{"custom_budget_id", "b1"}}), RecordFormatError);
}

TEST(CustomBudgetRecordTest, TheRowMapHasTheMobileFormsInOrder) {
    // The argument becomes updated_at; the entity's own value is not what is written.
    const Row row = trip().toMap(at(2024, 6, 30, 9, 30));
    // Compared as a list, so the order of the columns counts too. created_at is not among them,
    // which lets an update leave the stored creation time alone.
    EXPECT_EQ(row.columns(), (QStringList{"id", "name", "emoji", "amount", "category_ids", "period_type", "start_date", "end_date",
                                          "recur_interval_days", "rollover_enabled", "updated_at"}));
    EXPECT_EQ(row.value("category_ids").toString(), "[\"food\",\"transport\"]");
    EXPECT_EQ(row.value("period_type").toString(), "one_off");
    EXPECT_EQ(row.value("start_date").toString(), "2024-07-01T00:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), "2024-06-30T09:30:00.000");
    EXPECT_EQ(row.value("rollover_enabled").toInt(), 0);
    CustomBudgetEntity empty = trip();
    // No categories are stored as an empty JSON array and not as NULL.
    empty.categoryIds.clear();
    EXPECT_EQ(empty.toMap(at(2024, 6, 30)).value("category_ids").toString(), "[]");

    CustomBudgetEntity back = CustomBudgetEntity::fromMap(row);
    // toMap() added an update time that trip() does not have, so it is removed before the
    // comparison.
    back.updatedAt.reset();
    EXPECT_EQ(back, trip());
    EXPECT_TRUE(trip().toString().startsWith("CustomBudgetEntity(id: 5b1c3f9e"));
}

TEST_F(CustomBudgetRecordsTest, WritesAreDirtyStampedAndPushed) {
    clock.setNow(at(2024, 6, 30, 9));
    budgets.insert(trip());
    Row row = stored(trip().id);
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    EXPECT_EQ(row.value("created_at").toString(), "2024-06-30T09:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), "2024-06-30T09:00:00.000");
    ASSERT_EQ(push.rows.size(), 1);
    EXPECT_EQ(push.rows[0].first, "custom_budgets");
    // The dirty mark is local bookkeeping and must not reach the backend.
    EXPECT_FALSE(push.rows[0].second.contains("is_dirty"));

    // Cleared by hand, so that the 1 found after the update can come from the update alone.
    db->execute(QStringLiteral("UPDATE custom_budgets SET is_dirty = 0"));
    // Moving the clock separates the two stamps: updated_at must follow it to 2 July, created_at
    // must stay at 30 June.
    clock.setNow(at(2024, 7, 2, 8));
    CustomBudgetEntity renamed = *budgets.getById(trip().id);
    renamed.name = QStringLiteral("Jeju");
    EXPECT_EQ(budgets.update(renamed), 1);
    row = stored(trip().id);
    EXPECT_EQ(row.value("name").toString(), "Jeju");
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    EXPECT_EQ(row.value("updated_at").toString(), "2024-07-02T08:00:00.000");
    EXPECT_EQ(row.value("created_at").toString(), "2024-06-30T09:00:00.000");
    EXPECT_EQ(push.rows.size(), 2);

    db->execute(QStringLiteral("UPDATE custom_budgets SET is_dirty = 0"));
    // The row stays in the table with a deletion time, so that the delete can still be
    // synchronised. The reads of the data source skip it from then on.
    EXPECT_EQ(budgets.softDelete(trip().id), 1);
    row = stored(trip().id);
    EXPECT_EQ(row.value("deleted_at").toString(), "2024-07-02T08:00:00.000");
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    // For this table the budget's own id serves as both the local and the cloud id, so it appears
    // twice.
    EXPECT_EQ(push.deletes, QStringList{"custom_budgets:" + trip().id + ":" + trip().id});
    EXPECT_FALSE(budgets.getById(trip().id));
    EXPECT_TRUE(budgets.getAll().isEmpty());

    // A budget that is gone is neither changed nor pushed back to the backend.
    EXPECT_EQ(budgets.update(renamed), 0);
    EXPECT_EQ(push.rows.size(), 2);
}

TEST_F(CustomBudgetRecordsTest, AnUnreadableSynchronisedRowIsSkipped) {
    budgets.insert(trip());
    // This start date cannot be read, so the row is left out, but it must not make the whole read
    // fail. The next row has just a broken category list and is kept without categories.
    db->execute(QStringLiteral("INSERT INTO custom_budgets (id, name, start_date, created_at) VALUES ('bad', 'x', 'never', '2000-01-01')"));
    db->execute(QStringLiteral("INSERT INTO custom_budgets (id, name, start_date, category_ids, created_at) "
                               "VALUES ('odd', 'y', '2024-01-01T00:00:00.000', '{broken', '2001-01-01')"));
    const QList<CustomBudgetEntity> all = budgets.getAll();
    ASSERT_EQ(all.size(), 2);
    // "odd" was inserted after the trip but comes first, so the list is sorted and not in the
    // order of insertion.
    EXPECT_EQ(all[0].id, "odd");
    EXPECT_TRUE(all[0].categoryIds.isEmpty());
    EXPECT_EQ(all[1].id, trip().id);
}

TEST_F(CustomBudgetRecordsTest, HistoryRowsOrderAndDeleteWithTheirBudget) {
    clock.setNow(at(2024, 5, 10, 9));
    // The first two entries share 1 May as their effective date, so the id, which grows with each
    // save, decides between them. The third is saved later but takes effect on 1 April and must
    // come first: the amounts are 50, 100, 200.
    CustomBudgetHistoryEntity entry{.customBudgetId = "b1", .amount = 100, .categoryIds = {"food"}, .rolloverEnabled = true,
                                    .effectiveFrom = at(2024, 5, 1, 0)};
    const qint64 first = history.save(entry);
    entry.amount = 200;
    const qint64 second = history.save(entry);
    entry.amount = 50;
    entry.effectiveFrom = at(2024, 4, 1, 0);
    history.save(entry);
    // The entry of another budget shows that reading and deleting are limited to the id asked for.
    entry.customBudgetId = "other";
    history.save(entry);

    const QList<CustomBudgetHistoryEntity> rows = history.getHistoryForBudget("b1");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].amount, 50);
    EXPECT_EQ(rows[1].id, first);
    EXPECT_EQ(rows[2].id, second);
    EXPECT_EQ(rows[1].categoryIds, QStringList{"food"});
    EXPECT_TRUE(rows[1].rolloverEnabled);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM custom_budget_history WHERE is_dirty = 1 AND updated_at IS NOT NULL"))
                  .toInt(),
              4);
    ASSERT_EQ(push.rows.size(), 4);
    // The pushed row already has the id given by the database, so it is pushed after the insert
    // and not before it.
    EXPECT_EQ(push.rows[0].second.value("id").toLongLong(), first);

    // One row the backend knows is deleted there; the others, still without
    // a cloud id, are pushed again as deleted rows.
    db->execute(QStringLiteral("UPDATE custom_budget_history SET cloud_id = 'c-1' WHERE id = ?"), {first});
    // Forget the four saves, so that the count below covers the deletion alone.
    push.rows.clear();
    // Returns the number of rows marked as deleted. Of these three, one goes out as a delete and
    // the other two as rows.
    EXPECT_EQ(history.softDeleteAllForBudget("b1"), 3);
    EXPECT_TRUE(history.getHistoryForBudget("b1").isEmpty());
    EXPECT_EQ(history.getHistoryForBudget("other").size(), 1);
    EXPECT_EQ(push.deletes, QStringList{"custom_budget_history:" + QString::number(first) + ":c-1"});
    ASSERT_EQ(push.rows.size(), 2);
    for (const auto& [table, row] : push.rows) {
        EXPECT_EQ(table, "custom_budget_history");
        // The deletion time must be in the pushed row, otherwise the backend would take it for a
        // live entry.
        EXPECT_FALSE(row.value("deleted_at").isNull());
    }
}

}  // namespace
}  // namespace quillet
