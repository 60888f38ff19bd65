/*
 * Checks the payment method logic that needs neither a database nor widgets: reading and writing
 * row values, matching free-text names, choosing methods for lists and filters, totalling expenses
 * and building keys. Each test makes its own values and compares plain results, so nothing is
 * shared and the tests can run in any order. Two rules recur: odd stored values fall back to a
 * default instead of failing, and a deleted method can still be found for entries that refer to
 * it. Where a table row streams its input, a failure message names that row.
 */
#include "features/payment_method/domain/payment_method_breakdown.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "models/payment_method_entity.h"
#include "models/row_values.h"
#include "services/ai_payment_method_names.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Sets just the fields the tests vary; type, target and the other times keep the entity's
// defaults. A deleted method is one whose deletedAt is set, so the flag turns into a fixed time
// here.
PaymentMethodEntity method(const QString& id, const QString& name, QStringList aliases = {}, bool deleted = false,
                           int sortOrder = 0) {
    PaymentMethodEntity entity;
    entity.id = id;
    entity.name = name;
    entity.aliases = aliases;
    entity.sortOrder = sortOrder;
    if (deleted) entity.deletedAt = Instant::parse(u"2025-01-01T00:00:00");
    return entity;
}

TEST(PaymentMethodEntityTest, AliasesReadOnlyTrimmedTextsOfAJsonList) {
    // Text that is not a JSON array yields no aliases rather than an error. Inside an array the
    // number 3 and the empty text are dropped and the rest is trimmed, so four elements leave two.
    const std::pair<QVariant, QStringList> cases[] = {
        {QStringLiteral(R"([" Visa ", "", 3, "신한"])"), {"Visa", "신한"}},
        {QStringLiteral("Visa"), {}},
        {QStringLiteral(R"({"a": "b"})"), {}},
        {QStringLiteral("   "), {}},
        {QVariant(), {}},
    };
    for (const auto& [stored, want] : cases) EXPECT_EQ(decodePaymentMethodAliases(stored), want) << stored.toString().toStdString();
    EXPECT_EQ(encodePaymentMethodAliases({" Visa ", "", "신한"}).toString(), QStringLiteral(R"(["Visa","신한"])"));
    // When trimming leaves nothing, the encoder gives a null value and not the text of an empty
    // array; the decoder above reads null back as an empty list.
    EXPECT_TRUE(encodePaymentMethodAliases({"  ", ""}).isNull());
}

TEST(PaymentMethodEntityTest, RowsReadTolerantly) {
    // A null and an unknown word such as "coupon" both read as card, so a row with an unfamiliar
    // type still loads.
    const std::pair<QVariant, PaymentMethodType> types[] = {
        {QStringLiteral("Card"), PaymentMethodType::card},
        {QVariant(), PaymentMethodType::card},
        {QStringLiteral("coupon"), PaymentMethodType::card},
        {QStringLiteral("checkCard"), PaymentMethodType::checkCard},
        {QStringLiteral("prepaid"), PaymentMethodType::prepaid},
    };
    for (const auto& [stored, want] : types) {
        const Row row{{"id", "m1"}, {"name", "Visa"}, {"type", stored}};
        EXPECT_EQ(PaymentMethodEntity::fromMap(row).type, want) << stored.toString().toStdString();
    }

    // 5000.7 comes out as 5000, so the fraction is cut off and not rounded. A null start day
    // becomes 1. Times that are empty, unparsable or stored as a number count as unset, which for
    // deleted_at means the method reads as not deleted.
    const PaymentMethodEntity read = PaymentMethodEntity::fromMap(
        Row{{"id", "m1"}, {"name", QVariant()}, {"alert_amount", 5000.7}, {"alert_start_day", QVariant()},
            {"created_at", ""}, {"updated_at", "not a date"}, {"deleted_at", qint64(5)}});
    EXPECT_EQ(read.name, "");
    EXPECT_EQ(read.alertAmount, 5000);
    EXPECT_EQ(read.alertStartDay, 1);
    EXPECT_FALSE(read.createdAt || read.updatedAt || read.deletedAt);
    // The id gets no fallback: a number in that column makes fromMap throw.
    EXPECT_THROW(PaymentMethodEntity::fromMap(Row{{"id", 7}, {"name", "x"}}), RecordFormatError);
}

TEST(PaymentMethodEntityTest, EqualityIgnoresAliasesAndTimesOfChangeAndCopyCanClearTheTarget) {
    PaymentMethodEntity a = method("m1", "Visa", {"V"});
    PaymentMethodEntity b = a;
    b.aliases = {"other"};
    b.updatedAt = Instant::parse(u"2025-02-01T00:00:00");
    // Since equality skips aliases and updatedAt, comparing two entities cannot show whether those
    // were saved; a test that cares has to compare the fields themselves.
    EXPECT_EQ(a, b);
    b.sortOrder = 3;
    EXPECT_NE(a, b);

    a.alertAmount = 1000;
    PaymentMethodEntity::Changes changes;
    changes.alertAmount = 5000;
    changes.clearAlertAmount = true;
    // With a new amount and the clear flag both set, the flag wins: neither 5000 nor the earlier
    // 1000 survives.
    EXPECT_FALSE(a.copyWith(changes).alertAmount);
}

TEST(AiPaymentMethodNamesTest, NormalFormsAndMatching) {
    const std::pair<QString, QString> forms[] = {
        {"Shinhan_Card (1234)", "shinhancard1234"},
        {"국민 카드", "국민카드"},
        {"국민-카드", "국민카드"},
        {QString::fromUtf8("국민\u3000카드"), "국민카드"},  // ideographic space
        {QString::fromUtf8("KB\u00a0Pay·Card"), "kbpaycard"},
        {QString::fromUtf8("우리\u30fb카드"), QString::fromUtf8("우리\u30fb카드")},  // the katakana dot stays
        {"[().]/", ""},
        {"A&B+C", "a&b+c"},
    };
    for (const auto& [text, want] : forms) EXPECT_EQ(normalizePaymentMethodName(text), want) << text.toStdString();

    // The order matters: the method with the alias "woori check" stands before the one with that
    // name, and the deleted method stands before the live one that has its name as an alias.
    const QList<PaymentMethodEntity> methods{
        method("visa", "Visa", {"woori check"}),
        method("woori", "Woori Check"),
        method("gone", "국민카드", {}, true),
        method("kb", "KB", {"국민카드"}),
        method("blank", "  ", {"Secret Card"}),
    };
    const std::pair<std::optional<QString>, std::optional<QString>> matches[] = {
        {"WOORI-CHECK", "woori"},  // a name beats another method's alias, even an earlier one
        {"국민 카드", "kb"},       // the deleted exact name is skipped for the alias
        {"secret_card", "blank"},  // a blank-named method still matches by alias
        {"()", std::nullopt},
        {std::nullopt, std::nullopt},
        {"Amex", std::nullopt},
    };
    // "()" normalizes to empty text and must match nothing, although the normal form of the
    // blank-named method is empty too.
    for (const auto& [name, want] : matches) EXPECT_EQ(resolvePaymentMethodIdByName(name, methods), want) << name.value_or("null").toStdString();

    // For " Visa " the name is trimmed, the alias "Visa" equals it and goes, " visa " is trimmed
    // but stays because case counts here, and the empty alias goes. Blank-named and deleted
    // methods are left out, while a repeated alias is kept twice.
    EXPECT_EQ(buildAiPaymentMethodNames({method("v", " Visa ", {"Visa", " visa ", ""}), method("b", " ", {"x"}),
                                         method("d", "Gone", {}, true), method("k", "KB", {"국민", "국민"})}),
              (QStringList{"Visa (visa)", "KB (국민, 국민)"}));
}

TEST(PaymentMethodResolverTest, LookupsKeepDeletedMethodsForOldExpenses) {
    // The input is shuffled on purpose. Active methods come out by sortOrder and deleted ones
    // follow; those two share sortOrder 0 and go in as db, da, so getting da, db shows that input
    // order does not decide.
    const PaymentMethodResolver resolver({method("a2", "A2", {}, false, 2), method("a0", "A0", {}, false, 0),
                                          method("db", "b", {}, true), method("a1", "A1", {}, false, 1),
                                          method("da", "a", {}, true)});
    QStringList order;
    for (const PaymentMethodEntity& entry : resolver.allForFilter()) order << entry.id;
    EXPECT_EQ(order, (QStringList{"a0", "a1", "a2", "da", "db"}));
    EXPECT_EQ(resolver.displayName(QStringLiteral("db")), "b");
    EXPECT_EQ(resolver.byId(QString()), nullptr);
    // Three active methods plus the deleted one the entry already uses make four. An active,
    // unknown or absent id adds nothing, as the loop below checks.
    EXPECT_EQ(resolver.selectableFor(QStringLiteral("db")).size(), 4);
    EXPECT_EQ(resolver.selectableFor(QStringLiteral("db")).last().id, "db");
    for (const std::optional<QString>& id : {std::optional<QString>("a0"), std::optional<QString>("zz"), std::optional<QString>()})
        EXPECT_EQ(resolver.selectableFor(id).size(), 3);

    const PaymentMethodResolver onlyDeleted({method("d", "d", {}, true)});
    EXPECT_TRUE(onlyDeleted.hasAnyHistory());
    EXPECT_FALSE(onlyDeleted.isFeatureActive());
    // With no active method left, the field is shown just for an entry that still carries a
    // method.
    EXPECT_FALSE(onlyDeleted.shouldShowFieldFor(std::nullopt));
    EXPECT_TRUE(onlyDeleted.shouldShowFieldFor(QStringLiteral("d")));
    const PaymentMethodResolver empty;
    EXPECT_FALSE(empty.hasAnyHistory() || empty.isFeatureActive() || empty.byId(QStringLiteral("a0")));

    // The filter value "__none__" selects entries without a method, and an empty id counts as
    // having none, the same as an absent one.
    const std::tuple<std::optional<QString>, QString, bool> filters[] = {
        {std::nullopt, "__none__", true}, {"", "__none__", true}, {"m1", "__none__", false},
        {"m1", "m1", true},               {std::nullopt, "m1", false}, {"m2", "m1", false},
    };
    for (const auto& [id, filter, want] : filters) EXPECT_EQ(matchesPaymentMethodFilter(id, filter), want);
}

TEST(PaymentMethodBreakdownTest, GroupsCountedExpensesInFirstSeenOrder) {
    const auto expense = [](double amount, std::optional<QString> methodId, bool excluded = false) {
        Expense e;
        e.amount = amount;
        e.paymentMethodId = std::move(methodId);
        e.isExcludedFromBudget = excluded;
        return e;
    };
    const QList<Expense> expenses{expense(12000, "m1"), expense(8000, std::nullopt), expense(5000, "m2", true),
                                  expense(3500, "m1"), expense(700, "")};
    const PaymentMethodTotals totals =
        groupExpensesByPaymentMethod(expenses, [](const Expense& e) { return !e.isExcludedFromBudget; });
    // Only the two m1 amounts remain: 12000 + 3500 = 15500. The m2 expense fails the predicate,
    // and those with an absent or empty id belong to no group.
    EXPECT_EQ(totals, (PaymentMethodTotals{{"m1", 15500.0}}));

    const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2025, 3, 31), QTime(0, 0));
    const PaymentMethodBreakdownArgs a{start, end, {}, QSet<QString>{"food", "cafe"}};
    const PaymentMethodBreakdownArgs b{start, end, {}, QSet<QString>{"cafe", "food"}};
    const PaymentMethodBreakdownArgs none{start, end, {}, std::nullopt};
    const PaymentMethodBreakdownArgs emptySet{start, end, {}, QSet<QString>{}};
    EXPECT_EQ(a, b);
    // Ordering has to agree with equality: two equal arguments must not sort before each other, or
    // an ordered container would hold them as separate keys.
    EXPECT_FALSE(a < b || b < a);
    // No category set and an empty one mean the same, so both give an equal key.
    EXPECT_EQ(none, emptySet);
    EXPECT_EQ(a.categoryKey(), "cafe,food");
    EXPECT_NE(a, (PaymentMethodBreakdownArgs{start, end, {QStringLiteral("g1")}, QSet<QString>{"food", "cafe"}}));
}

TEST(PaymentMethodScopeKeyTest, KeysOfLedgers) {
    EXPECT_EQ(paymentMethodScopeFor(LedgerRef::personal()), PaymentMethodScopeKey());
    // The ledger's id is passed on as it stands, even when it is empty.
    EXPECT_EQ(paymentMethodScopeFor(LedgerRef::shared("")).groupId, QString(""));
    EXPECT_EQ(PaymentMethodScopeKey{QStringLiteral("g1")}.toString(), "shared(g1)");
    EXPECT_EQ(PaymentMethodScopeKey().toString(), "personal");
}

}  // namespace
}  // namespace quillet
