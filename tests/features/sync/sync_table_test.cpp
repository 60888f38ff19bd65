/*
 * Checks that the tables named in sync error texts are found as whole words and returned under
 * their local names.
 */
#include "features/sync/domain/sync_table.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(SyncTablesNamedIn, FindsTheTablesThatErrorTextsNameAsWholeWords) {
    struct Case {
        const char* name;
        QStringList errors;
        QStringList tables;
    };
    const Case cases[] = {
        {"a row of a pull", {QStringLiteral("pull incomes v3: constraint failed")}, {QStringLiteral("incomes")}},
        {"a longer name holds a shorter one", {QStringLiteral("fixed_expenses: boom")}, {QStringLiteral("fixed_expenses")}},
        {"backend names and several lines, in table order",
         {QStringLiteral("PushDirty failed (pushed 0/2): incomes: refused"), QStringLiteral("sync_expenses: 23514")},
         {QStringLiteral("expenses"), QStringLiteral("incomes")}},
        {"rows held back", {QStringLiteral("missing_cloud_id(expenses=2)")}, {QStringLiteral("expenses")}},
        {"a whole run", {QStringLiteral("backfill aborted: signed out"), QStringLiteral("cloud_sync_disabled")}, {}},
    };
    // Order counts in this comparison: expenses precedes incomes although its error comes second.
    // The backend name sync_expenses is reported as expenses, and texts that name no table give an
    // empty list.
    for (const Case& c : cases) EXPECT_EQ(syncTablesNamedIn(c.errors), c.tables) << c.name;
}

}  // namespace
}  // namespace quillet
