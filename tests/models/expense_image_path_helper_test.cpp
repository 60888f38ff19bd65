/*
 * Checks how stored receipt image paths are shortened, turned back into full paths, and recognised
 * as belonging to the app. A table runs each path through toRelative, resolve and isManaged with a
 * receipts folder set. The folder is static state shared by the whole process, so the tests set or
 * clear it themselves.
 */
#include "models/expense_image_path_helper.h"

#include <gtest/gtest.h>

using namespace quillet;

namespace {

const QString kRoot = QStringLiteral("/home/u/.local/share/Quillet/receipts");

// Sets the shared folder for one scope and clears it on the way out, even when a check ends the
// test early.
struct RootReceiptsFolder {
    RootReceiptsFolder() { ExpenseImagePathHelper::setReceiptsFolder(kRoot); }
    ~RootReceiptsFolder() { ExpenseImagePathHelper::setReceiptsFolder(std::nullopt); }
};

}  // namespace

TEST(ExpenseImagePathHelperTest, ReducesResolvesAndTellsManagedPaths) {
    const RootReceiptsFolder folder;
    struct Case {
        const char* path;
        const char* relative;
        std::optional<QString> resolved;
        bool managed;
    };
    // An absolute path is cut after a folder named exactly "receipts", with either separator:
    // "c:/x/receipts\r3.jpg" becomes "r3.jpg". A relative path is left as it is by toRelative,
    // while resolve keeps only its last part, so "old/receipts/r4.jpg" resolves to r4.jpg in the
    // root. "myreceipts" and "Receipts" do not match.
    const Case cases[] = {
        {"receipt_1_2.jpg", "receipt_1_2.jpg", kRoot + "/receipt_1_2.jpg", true},
        {"C:\\Users\\a\\AppData\\Roaming\\x\\receipts\\receipt_1_2.jpg", "receipt_1_2.jpg", kRoot + "/receipt_1_2.jpg", true},
        {"/data/app/receipts/r2.jpg", "r2.jpg", kRoot + "/r2.jpg", true},
        {"c:/x/receipts\\r3.jpg", "r3.jpg", kRoot + "/r3.jpg", true},
        {"old/receipts/r4.jpg", "old/receipts/r4.jpg", kRoot + "/r4.jpg", true},
        {"thumbs/a.jpg", "thumbs/a.jpg", kRoot + "/a.jpg", true},
        {"C:", "C:", kRoot + "/C:", true},
        // Outside the receipts folder: not this device's file.
        {"C:\\photos\\bill.jpg", "C:\\photos\\bill.jpg", std::nullopt, false},
        {"/tmp/photo.jpg", "/tmp/photo.jpg", std::nullopt, false},
        {"/x/myreceipts/p.jpg", "/x/myreceipts/p.jpg", std::nullopt, false},
        {"D:\\Receipts\\p.jpg", "D:\\Receipts\\p.jpg", std::nullopt, false},
        // Hostile names never leave the folder, nor name the folder itself.
        {"../../etc/passwd", "../../etc/passwd", kRoot + "/passwd", true},
        {"thumbs/..", "thumbs/..", std::nullopt, true},
        {"/a/receipts/.", ".", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(ExpenseImagePathHelper::toRelative(path), QString::fromLatin1(c.relative));
        EXPECT_EQ(ExpenseImagePathHelper::resolve(path), c.resolved);
        EXPECT_EQ(ExpenseImagePathHelper::isManaged(path), c.managed);
    }
    // An empty path stays empty instead of becoming the folder itself, and a missing one stays
    // missing.
    EXPECT_EQ(ExpenseImagePathHelper::resolve(QString()), QString());
    EXPECT_FALSE(ExpenseImagePathHelper::resolve(std::nullopt));
    EXPECT_FALSE(ExpenseImagePathHelper::toRelative(std::nullopt));
}

TEST(ExpenseImagePathHelperTest, BeforeInitEveryValuePassesUnchanged) {
    // Cleared explicitly, so the result does not depend on which test ran before.
    ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
    for (const char* path : {"r5.jpg", "C:\\photos\\bill.jpg", "thumbs/a.jpg"})
        EXPECT_EQ(ExpenseImagePathHelper::resolve(QString::fromLatin1(path)), QString::fromLatin1(path));
}
