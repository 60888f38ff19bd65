/*
 * Checks the decisions made before a queued item is saved to a shared ledger: which group it goes
 * to, whether the user may save there, and which of the group's categories it gets. Resolving a
 * group answers with an empty optional when the item names a foreign group, while requiring one
 * throws an error carrying text in the user's language. Category lookup is separate and works on a
 * list handed in by the caller.
 */
#include "features/batch/presentation/shared_queue_save_flow.h"

#include "support/qt_printers.h"
#include "support/ready_shared_access.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Leaves the store and amount unset, since the calls under test are exercised through the group
// and category fields.
ParsedExpenseData sharedItem(std::optional<QString> groupId, std::optional<QString> categoryId = std::nullopt,
                             const QString& categoryName = QString()) {
    ParsedExpenseData parsed;
    parsed.ledgerKind = "shared";
    parsed.sharedLedgerId = std::move(groupId);
    parsed.categoryId = std::move(categoryId);
    parsed.category = categoryName;
    return parsed;
}

// The user belongs to both groups and has "g-club" selected, so a result of "g-home" can come only
// from the item itself.
const SharedLedgerAccessReady kAccess = test::readyAccess({"g-home", "g-club"}, "g-club");

TEST(SharedQueueSaveFlowTest, TheGroupIsTheItemsOwnOrTheSelectedOneWhenItIsTheUsers) {
    struct Case {
        std::optional<QString> groupId;
        std::optional<QString> resolved;
    };
    // A blank group id counts as none and falls back to the selection. A named group the user is
    // not in, "g-gone", gives nothing instead of falling back, so the item is not moved silently
    // to another ledger.
    const Case cases[] = {
        {"g-home", "g-home"}, {" g-home ", "g-home"}, {std::nullopt, "g-club"},
        {"", "g-club"},       {"  ", "g-club"},       {"g-gone", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedQueueSaveFlow::resolveGroupId(sharedItem(c.groupId), kAccess), c.resolved)
            << c.groupId.value_or("<none>").toStdString();
}

TEST(SharedQueueSaveFlowTest, AnItemOutsideTheUsersGroupsOrWithoutAccessIsRefusedWithItsText) {
    struct Case {
        SharedLedgerAccess access;
        std::optional<QString> groupId;
        // Points at the text object the flow itself returns, so the expected wording is not copied
        // here and can be read in each language.
        const Texts3* refusal;  // none: accepted
    };
    // The access state is judged as well as the group: "g-home" is accepted with ready access and
    // refused when an account is required. Missing setup shares the account text.
    const Case cases[] = {
        {kAccess, "g-home", nullptr},
        {kAccess, "g-gone", &SharedQueueSaveFlow::separateLedgerText()},
        {SharedLedgerAccessAccountRequired{}, "g-home", &SharedQueueSaveFlow::accountRequiredText()},
        {SharedLedgerAccessSetupRequired{}, std::nullopt, &SharedQueueSaveFlow::accountRequiredText()},
    };
    for (const AppLanguage language : {AppLanguage::Korean, AppLanguage::Japanese, AppLanguage::English}) {
        for (const Case& c : cases) {
            const ParsedExpenseData parsed = sharedItem(c.groupId);
            if (!c.refusal) {
                // An accepted case must name its group, because the optional is dereferenced here.
                EXPECT_EQ(SharedQueueSaveFlow::requireGroupId(c.access, parsed, language), *c.groupId);
                continue;
            }
            try {
                SharedQueueSaveFlow::requireGroupId(c.access, parsed, language);
                // Reached when nothing was thrown. The failure is recorded without leaving the
                // test, so the remaining cases still run.
                ADD_FAILURE() << "accepted " << c.groupId.value_or("<none>").toStdString();
            } catch (const SharedQueueSaveError& error) {
                EXPECT_EQ(error.message(), c.refusal->in(language));
            }
        }
    }
    EXPECT_TRUE(SharedQueueSaveFlow::separateLedgerText().ko.startsWith("개인 가계부와 완전히 분리된 별도 장부예요."));
    EXPECT_EQ(SharedQueueSaveFlow::categoriesUnavailableText().en, "Could not load ledger categories.");
}

TEST(SharedQueueSaveFlowTest, TheCategoryIsFoundByIdThenByName) {
    const QList<SharedCategory> categories{{"c-food", "g-home", "식비"},
                                           {"c-cafe", "g-home", "카페"},
                                           {"c-cafe-2", "g-home", "카페"}};
    struct Case {
        std::optional<QString> id;
        QString name;
        std::optional<QString> found;
    };
    // A known id wins over a conflicting name: "c-food" with the name 카페 stays "c-food". Ids and
    // names are both trimmed, and with no match there is no default category, unlike the personal
    // ledger's "other".
    const Case cases[] = {
        {"c-food", "카페", "c-food"},
        {" c-food ", "", "c-food"},
        {"c-removed", "카페", "c-cafe"},  // the first of that name
        {std::nullopt, " 식비 ", "c-food"},
        {"c-removed", "", std::nullopt},
        {std::nullopt, "교통", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SharedCategory> category =
            SharedQueueSaveFlow::resolveCategory(categories, sharedItem("g-home", c.id, c.name));
        // The id is wrapped explicitly because a plain QString and std::nullopt have no common
        // type for the conditional.
        EXPECT_EQ(category ? std::optional<QString>(category->id) : std::nullopt, c.found)
            << c.id.value_or("<none>").toStdString() << " / " << c.name.toStdString();
    }
    // With no categories to search, an id and a name that would otherwise both match give nothing.
    EXPECT_EQ(SharedQueueSaveFlow::resolveCategory({}, sharedItem("g-home", "c-food", "식비")), std::nullopt);
}

}  // namespace
}  // namespace quillet::test
