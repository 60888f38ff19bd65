#pragma once

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/budget/domain/budget_cycle.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace quillet::test {

inline QDateTime at(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
inline QDateTime lastMoment(QDate day) { return QDateTime(day, QTime(23, 59, 59, 999)); }

// The calendar month as a cycle starting on the 1st.
inline BudgetCycle monthCycle(int year, int month) {
    const QDate first(year, month, 1);
    return BudgetCycle{first.startOfDay(), lastMoment(first.addMonths(1).addDays(-1)), 1, false};
}

// The text of the label named `name` below `root`, "<none>" when there is none.
inline QString textOf(const QWidget& root, const QString& name) {
    auto* label = root.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// A fresh database file opened as start-up opens it, and a fake clock.
class BudgetDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { db = awaitTask(ExpenseDatabase::instance().database()); }
    void TearDown() override { db.reset(); }

    qint64 addExpense(double amount, const QDateTime& when, const QString& category = QStringLiteral("food"),
                      bool excluded = false, bool deleted = false) {
        return db->insert(QStringLiteral("expenses"),
                          Row{{"store", "shop"}, {"amount", amount}, {"categoryId", category},
                              {"date", when.toMSecsSinceEpoch()}, {"is_excluded_from_budget", excluded ? 1 : 0},
                              {"deleted_at", deleted ? QVariant(QStringLiteral("2025-01-01T00:00:00.000")) : QVariant()}});
    }

    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    std::shared_ptr<Database> db;
};

}  // namespace quillet::test
