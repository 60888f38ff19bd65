/*
 * Checks, case by case, how receipt paths are shortened for storage and turned back into full
 * paths under a receipts folder held in static state.
 */
#include "features/receipt/data/expense_image_path_helper.h"

#include <gtest/gtest.h>

using namespace quillet;

TEST(ExpenseImagePathHelperTest, ReducesAndResolvesReceiptPaths) {
    ExpenseImagePathHelper::setReceiptsFolder(QStringLiteral("/home/u/.local/share/Quillet/receipts"));
    struct Case {
        const char* path;
        const char* relative;
        const char* resolved;
    };
    // An absolute path, with either kind of slash, is cut down to what follows a folder named
    // exactly receipts; myreceipts does not match. Relative paths stay as they are, but resolve by
    // file name alone, so ../../etc/passwd ends inside the folder.
    const Case cases[] = {
        {"C:\\Users\\kim\\receipts\\r1.jpg", "r1.jpg", "/home/u/.local/share/Quillet/receipts/r1.jpg"},
        {"/data/app/receipts/r2.jpg", "r2.jpg", "/home/u/.local/share/Quillet/receipts/r2.jpg"},
        {"c:/x/receipts\\r3.jpg", "r3.jpg", "/home/u/.local/share/Quillet/receipts/r3.jpg"},
        {"old/receipts/r4.jpg", "old/receipts/r4.jpg", "/home/u/.local/share/Quillet/receipts/r4.jpg"},
        {"r5.jpg", "r5.jpg", "/home/u/.local/share/Quillet/receipts/r5.jpg"},
        {"/tmp/photo.jpg", "/tmp/photo.jpg", "/tmp/photo.jpg"},
        {"/x/myreceipts/p.jpg", "/x/myreceipts/p.jpg", "/x/myreceipts/p.jpg"},
        {"../../etc/passwd", "../../etc/passwd", "/home/u/.local/share/Quillet/receipts/passwd"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExpenseImagePathHelper::toRelative(QString::fromLatin1(c.path)), QString::fromLatin1(c.relative));
        EXPECT_EQ(ExpenseImagePathHelper::resolve(QString::fromLatin1(c.path)), QString::fromLatin1(c.resolved));
    }
    EXPECT_FALSE(ExpenseImagePathHelper::toRelative(std::nullopt));
    // Without a folder, resolve() hands the path back unchanged. This also clears the static
    // setting for later tests.
    ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
    EXPECT_EQ(ExpenseImagePathHelper::resolve(QStringLiteral("r5.jpg")), QStringLiteral("r5.jpg"));
}
