/*
 * Checks the totals per payment method of a shared ledger and the desktop section that shows them.
 * Expenses are written straight into the local mirror table, and a provider container wired to the
 * test client and repository computes the breakdown from there. One test reads the provider and
 * also checks that no request is sent; the other builds the section and reads its finished row
 * texts.
 */
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/data/shared_payment_method_repository.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "core/currency/currency_provider.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"

#include "shared_expense_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A shared ledger's spending by payment method, from the mirror only.
class SharedPaymentBreakdownTest : public test::SharedExpenseTestBase {
protected:
    // The container needs the client and repository of the base fixture, so the base SetUp comes
    // first. The shared_ptr has a deleter that does nothing, because the fixture keeps owning the
    // repository; without it the object would be deleted twice.
    void SetUp() override {
        SharedExpenseTestBase::SetUp();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendClientProvider.overrideWithValue(me),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            sharedExpenseRepositoryProvider.overrideWithValue(
                std::shared_ptr<SharedExpenseRepository>(repository.get(), [](auto*) {})),
        });
    }
    // Inserts into the local table without going through the repository or backend. A null method
    // stands for an expense paid without a recorded one.
    void mirrored(const QString& cloudId, double amount, const QDate& date, const QVariant& method,
                  const QString& category = QStringLiteral("c-food"), int excluded = 0) {
        db().insert(QStringLiteral("shared_expenses"),
                    Row{{"group_id", group}, {"cloud_id", cloudId}, {"shared_category_id", category},
                        {"created_by_user_id", mine->userId()}, {"store", "Shop"}, {"amount", amount},
                        {"date", QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch()}, {"payment_method_id", method},
                        {"is_excluded_from_budget", excluded}});
    }
    // The range is March 2025 with both ends included. The same args go to listen and to future,
    // so both refer to one provider instance, and the listener is in place before the result is
    // awaited.
    PaymentMethodTotals totals(std::optional<QSet<QString>> categories) {
        PaymentMethodBreakdownArgs args;
        args.start = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        args.end = QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59, 999));
        args.scope = PaymentMethodScopeKey{group};
        args.categoryIds = std::move(categories);
        QObject context;
        container->listen(paymentMethodBreakdownProvider(args), &context, [](const auto&) {});
        return test::awaitTask(container->future(paymentMethodBreakdownProvider(args)));
    }

    std::unique_ptr<ProviderContainer> container;
};

// Card adds up to 1000.25 + 500.5 = 1500.75; a total rounded to whole won would fail. The
// fractions are exact in binary, so the doubles can be compared with plain equality.
TEST_F(SharedPaymentBreakdownTest, SumsTheUnroundedIncludedAmountsPerMethodFromTheMirror) {
    mirrored(QStringLiteral("a"), 1000.25, QDate(2025, 3, 3), QStringLiteral("card"));
    mirrored(QStringLiteral("b"), 500.5, QDate(2025, 3, 9), QStringLiteral("card"));
    mirrored(QStringLiteral("c"), 2000, QDate(2025, 3, 9), QStringLiteral("cash"), QStringLiteral("c-cafe"));
    mirrored(QStringLiteral("d"), 9000, QDate(2025, 3, 9), QVariant());                                      // no method
    mirrored(QStringLiteral("e"), 7000, QDate(2025, 3, 9), QStringLiteral("card"), QStringLiteral("c-food"), 1);  // excluded
    mirrored(QStringLiteral("f"), 3000, QDate(2025, 4, 2), QStringLiteral("card"));                          // after the range
    backend().requestLog().clear();
    // No filter and an empty set mean the same thing, all categories. An empty set must not be
    // read as "match nothing".
    const struct {
        std::optional<QSet<QString>> categories;
        PaymentMethodTotals expected;
    } cases[] = {
        {std::nullopt, {{"card", 1500.75}, {"cash", 2000.0}}},
        {QSet<QString>{}, {{"card", 1500.75}, {"cash", 2000.0}}},
        {QSet<QString>{"c-cafe"}, {{"cash", 2000.0}}},
    };
    for (const auto& c : cases) {
        PaymentMethodTotals got = totals(c.categories);
        // Sorted by method so that the comparison does not depend on the order in which the
        // provider returns them.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(requests(), 0);
}

TEST_F(SharedPaymentBreakdownTest, TheStatsSectionShowsTheSharedScopesRows) {
    test::ScopedLanguage english{AppLanguage::English};
    // The section takes its labels from the backend's method rows, whose cloud_id matches the
    // payment_method_id of the expenses.
    for (const char* method : {"card", "cash"})
        backend().writeRow(QString::fromLatin1(SharedPaymentMethodRepository::kCloudTable),
                           Json{{"group_id", toStd(group)}, {"cloud_id", method}, {"name", method}, {"type", "cash"},
                                {"sort_order", 0}, {"source_device", "mobile"}});
    mirrored(QStringLiteral("a"), 3000, QDate(2025, 3, 3), QStringLiteral("card"));
    mirrored(QStringLiteral("b"), 1000, QDate(2025, 3, 9), QStringLiteral("cash"));
    PaymentMethodStatsSection section(*container, QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                      QDateTime(QDate(2025, 3, 31), QTime(23, 59)), std::nullopt, PaymentMethodScopeKey{group});
    // The rows arrive asynchronously, so the event loop has to run until both are there. Of 4,000
    // in total, 3,000 is 75% and 1,000 is 25%. The amounts follow the overridden KRW setting
    // although the language is English.
    ASSERT_TRUE(test::processEventsUntil([&] { return section.rowTexts().size() == 2; })) << section.rowTexts().join(' ').toStdString();
    EXPECT_EQ(section.rowTexts(), (QStringList{"card|3,000원|75%", "cash|1,000원|25%"})) << section.rowTexts().join(' ').toStdString();
}

}  // namespace
}  // namespace quillet
