/*
 * Checks that the values given to a route reach the entry screen's inputs. DesktopRouter::resolve
 * turns a path and its extra values into a page, and ExpenseEntryScreenInputs::fromRouteArguments
 * reads that page's arguments. Running both in a row catches a key that the two sides spell
 * differently; no widget is created.
 */
#include "core/router/desktop_router.h"
#include "features/expense/presentation/expense_entry_screen_inputs.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The shared-ledger entry route hands its arguments on; the screen takes
// them as its inputs.
TEST(ExpenseEntryScreenInputs, TakeTheSharedEntryRoutesArguments) {
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Club");
    parsed.ledgerKind = QStringLiteral("shared");
    const QDateTime captured(QDate(2026, 3, 9), QTime(12, 0));
    // Own types travel wrapped by QVariant::fromValue, but sourceType goes as plain text, so it
    // has to be converted back into the enum on arrival.
    const QVariantMap extra{{QStringLiteral("parsedData"), QVariant::fromValue(parsed)},
                            {QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(QStringLiteral("g-1")))},
                            {QStringLiteral("imagePath"), QStringLiteral("receipt.jpg")},
                            {QStringLiteral("fromNotification"), true},
                            {QStringLiteral("sourceType"), QStringLiteral("autoNotification")},
                            {QStringLiteral("aiRecognitionTraceId"), QStringLiteral("trace-9")},
                            {QStringLiteral("capturedAt"), captured}};
    const RoutePage page = DesktopRouter().resolve(QStringLiteral("/expense/add"), extra);
    // Asserted first, since the field checks below mean little if another page was resolved.
    ASSERT_EQ(page.screen, QStringLiteral("SharedExpenseEntryRouteScreen"));
    const ExpenseEntryScreenInputs inputs = ExpenseEntryScreenInputs::fromRouteArguments(page.arguments);
    ASSERT_TRUE(inputs.parsedData.has_value());
    EXPECT_EQ(inputs.parsedData->store, QStringLiteral("Club"));
    EXPECT_EQ(inputs.initialLedger, LedgerRef::shared(QStringLiteral("g-1")));
    EXPECT_EQ(inputs.imagePath, QStringLiteral("receipt.jpg"));
    EXPECT_TRUE(inputs.fromNotification);
    // Keys that extra leaves out fall back to defaults: false for the flags, an empty optional for
    // the date.
    EXPECT_FALSE(inputs.fromSharedImage);
    EXPECT_EQ(inputs.sourceType, PaymentSourceType::autoNotification);
    EXPECT_EQ(inputs.aiRecognitionTraceId, QStringLiteral("trace-9"));
    EXPECT_EQ(inputs.capturedAt, captured);
    EXPECT_FALSE(inputs.queueEditMode);
    EXPECT_FALSE(inputs.date.has_value());

    const RoutePage edit = DesktopRouter().resolve(QStringLiteral("/shared/expense/42"),
                                                   QVariantMap{{QStringLiteral("sharedGroupId"), QStringLiteral("g-2")}});
    const ExpenseEntryScreenInputs editInputs = ExpenseEntryScreenInputs::fromRouteArguments(edit.arguments);
    // The id comes from the last part of the path, so the text "42" has to arrive as a number.
    EXPECT_EQ(editInputs.sharedExpenseId, 42);
}

}  // namespace
}  // namespace quillet
