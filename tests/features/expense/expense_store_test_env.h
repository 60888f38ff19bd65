#pragma once

#include "core/database/database.h"
#include "core/database/row.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"
#include "support/database_test_env.h"

#include "models/expense_image_path_helper.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillet::test {

// What the stores handed to the push, in order.
struct RecordingPushTarget : RowPushTarget {
    struct Push {
        QString table;
        Row row;           // pushRow
        QString localId;   // pushDelete
        std::optional<QString> cloudId;
        bool isDelete = false;
    };
    std::vector<Push> pushes;
    void pushRow(const QString& table, const Row& row) override { pushes.push_back({table, row, {}, {}, false}); }
    void pushDelete(const QString& table, const QString& localId, const std::optional<QString>& cloudId) override {
        pushes.push_back({table, {}, localId, cloudId, true});
    }
    bool isPushSessionActive() const override { return true; }
    int rowPushes() const {
        int n = 0;
        for (const Push& push : pushes) n += push.isDelete ? 0 : 1;
        return n;
    }
    int deletePushes() const { return int(pushes.size()) - rowPushes(); }
};

// A fresh local database per test, opened as start-up opens it.
class ExpenseStoreTest : public ::testing::Test {
protected:
    void SetUp() override { database = awaitTask(ExpenseDatabase::instance().database()); }

    // The receipts folder of this test's application-support folder, with "thumbs".
    static QString openReceiptsFolder() {
        ExpenseImagePathHelper::init();
        const QString folder = *ExpenseImagePathHelper::receiptsFolder();
        QDir().mkpath(folder + "/thumbs");
        return folder;
    }
    static QString writeFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg bytes");
        return path;
    }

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
