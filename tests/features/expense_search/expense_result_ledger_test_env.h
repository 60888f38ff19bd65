#pragma once

#include "features/expense/expense_store_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace quillet::test {

// A ledger of 700 expenses in the local database with what the order and
// the filters meet: runs of equal times told apart by cloud id and creation
// time, rows without either, excluded rows, memos in three languages,
// payment methods and instalments.
class ExpenseResultLedgerTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        const QStringList stores{QStringLiteral("Starbucks Coffee"), QStringLiteral("이마트"), QStringLiteral("コーヒー館"),
                                 QStringLiteral("Blue Bottle COFFEE"), QStringLiteral("Mart"), QStringLiteral("100% juice_bar")};
        for (int i = 0; i < 700; ++i) {
            // Every fifth row shares its minute with the row before.
            const int minute = i - i / 5;
            Row extra{{"amount", 999.5 + i % 37}, {"categoryId", i % 3 ? "food" : "cafe"}};
            if (i % 4) extra.set("cloud_id", QStringLiteral("c-%1").arg((i * 7919) % 1000, 4, 10, QLatin1Char('0')));
            if (i % 6) extra.set("created_at", QStringLiteral("2026-0%1-10T08:00:%2.000").arg(1 + i % 9).arg(i % 60, 2, 10, QLatin1Char('0')));
            if (i % 7 == 0) extra.set("memo", i % 2 ? QStringLiteral("iced coffee %1").arg(i) : QStringLiteral("커피 메모 %1").arg(i));
            if (i % 11 == 0) extra.set("is_excluded_from_budget", 1);
            if (i % 13 == 0) extra.set("is_installment", 1);
            if (i % 5 == 1) extra.set("payment_method_id", i % 2 ? "card" : "");
            insertRow(stores[i % stores.size()], localMs(QDate(2026, 1, 1).addDays(minute / 9), QTime(8, minute % 60)), extra);
        }
    }

    ExpenseRepositoryImpl repository{std::make_shared<ExpenseDataSource>()};
    const QDateTime from{QDate(2000, 1, 1), QTime()};
    const QDateTime to{QDate(2099, 12, 31), QTime(23, 59, 59)};
};

// The expenses tab's container over the same ledger, with the categories
// its rows name.
template <typename Ledger>
class ExpenseTabOverLedgerTest : public Ledger {
protected:
    void SetUp() override {
        Ledger::SetUp();
        CategoryService::resetCacheForTesting();
        CategoryService::replaceCache({Category{.id = "food", .name = "Food", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "Cafe", .emoji = "local_cafe"}});
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    TempDir folder;
    std::shared_ptr<ExpenseRepositoryImpl> shared = std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>());
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                     std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
                                 expenseRepositoryProvider.overrideWithValue(shared),
                                 incomeRepositoryProvider.overrideWithValue(std::make_shared<IncomeRepositoryImpl>())}};
};

}  // namespace quillet::test
