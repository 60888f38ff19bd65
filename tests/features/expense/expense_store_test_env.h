#pragma once

#include "core/database/database.h"
#include "core/database/row.h"
#include "data/expense_database.h"
#include "support/database_test_env.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace quillet::test {

// A fresh local database per test, opened as start-up opens it.
class ExpenseStoreTest : public ::testing::Test {
protected:
    void SetUp() override { database = awaitTask(ExpenseDatabase::instance().database()); }

    static qint64 localMs(QDate date, QTime time = QTime(12, 0)) { return QDateTime(date, time).toMSecsSinceEpoch(); }

    // A row written past the store, as a pull or an old version would leave it.
    qint64 insertRow(const QString& store, qint64 date, Row extra = {}) {
        Row row{{QStringLiteral("store"), store},
                {QStringLiteral("amount"), 1000.0},
                {QStringLiteral("categoryId"), QStringLiteral("food")},
                {QStringLiteral("date"), date}};
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        return database->insert(QStringLiteral("expenses"), row);
    }

    DatabaseTestEnv env;
    std::shared_ptr<Database> database;
};

}  // namespace quillet::test
