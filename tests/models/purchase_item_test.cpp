/*
 * Checks how a list of purchase items is read from the JSON text of its column and written back.
 * Reading is all or nothing: absent, malformed or partly invalid text gives an empty list instead
 * of an error, and one bad element discards its valid neighbours. Written text has a fixed key
 * order and reads back as an equal list.
 */
#include "models/purchase_item.h"

#include <gtest/gtest.h>

using namespace quillet;

TEST(PurchaseItemTest, ItemsColumnReadsValidListsAndEmptiesAnythingElse) {
    struct Case {
        std::optional<QString> text;
        QList<PurchaseItem> want;
    };
    // A missing quantity becomes 1, and 2.7 is cut to 2, not rounded to 3. A missing total is
    // computed as 2 * 5 = 10, but a stored total of 9 is kept even though the product is 10.
    const Case cases[] = {
        {std::nullopt, {}},
        {QStringLiteral(""), {}},
        {QStringLiteral("[]"), {}},
        {QStringLiteral("[{\"name\":\"A\",\"unitPrice\":5}]"), {{QStringLiteral("A"), 1, 5.0, 5.0}}},
        {QStringLiteral("[{\"name\":\"A\",\"unitPrice\":5,\"quantity\":2.7}]"), {{QStringLiteral("A"), 2, 5.0, 10.0}}},
        {QStringLiteral("[{\"name\":\"A\",\"unitPrice\":5,\"quantity\":2,\"totalPrice\":9}]"),
         {{QStringLiteral("A"), 2, 5.0, 9.0}}},
        {QStringLiteral("[{\"name\":\"A\",\"unitPrice\":5}, 5]"), {}},
        {QStringLiteral("[{\"unitPrice\":5}]"), {}},
        {QStringLiteral("[{\"name\":\"A\"}]"), {}},
        {QStringLiteral("[{\"name\":\"A\",\"unitPrice\":\"5\"}]"), {}},
        {QStringLiteral("{\"name\":\"A\",\"unitPrice\":5}"), {}},
        {QStringLiteral("not json"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(PurchaseItemList::fromJson(c.text), c.want);
    }
}

TEST(PurchaseItemTest, WritesKeysInOrderAndPricesAsReals) {
    const QList<PurchaseItem> items{{QStringLiteral("Milk"), 2, 5.0, 10.0}, {QStringLiteral("Egg"), 1, 2.5, 2.5}};
    EXPECT_EQ(PurchaseItemList::toJson(items),
              QStringLiteral("[{\"name\":\"Milk\",\"quantity\":2,\"unitPrice\":5.0,\"totalPrice\":10.0},"
                             "{\"name\":\"Egg\",\"quantity\":1,\"unitPrice\":2.5,\"totalPrice\":2.5}]"));
    // No list at all is written as an empty array, so absent and empty read back alike.
    EXPECT_EQ(PurchaseItemList::toJson(std::nullopt), QStringLiteral("[]"));
    EXPECT_EQ(PurchaseItemList::fromJson(PurchaseItemList::toJson(items)), items);
    EXPECT_EQ(items[0].toString(), QStringLiteral("PurchaseItem(name: Milk, quantity: 2, unitPrice: 5.0, totalPrice: 10.0)"));
}
