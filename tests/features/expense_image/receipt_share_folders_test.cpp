/*
 * Checks the lifetime of the temporary folders that hold a receipt while it is shared. A folder
 * goes when it is released, when the next one is created, or when all are removed, and a folder
 * made elsewhere is left alone. The tests work on the process-wide instance.
 */
#include "features/expense_image/data/receipt_share_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A failed ASSERT leaves only this helper, not the calling test.
void writeInto(const QString& folder) {
    QFile file(folder + "/picture.jpg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
}

TEST(ReceiptShareFoldersTest, AFolderStaysUntilItsShareCompletesOrTheNextShareStarts) {
    ReceiptShareFolders& folders = ReceiptShareFolders::instance();
    // Clears what earlier users of the shared instance may have left.
    folders.removeAll();
    const QString first = folders.create();
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("receipt_share"));
    // Canonical paths are compared because the temp folder may be reached through a symbolic link.
    EXPECT_EQ(QFileInfo(QFileInfo(first).absolutePath()).canonicalFilePath(), QFileInfo(QDir::tempPath()).canonicalFilePath());
    writeInto(first);

    // The target may still read the first file: the next share removes it.
    const QString second = folders.create();
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    writeInto(second);

    // The folder still holds a file, so release has to remove the contents too.
    folders.release(second);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(folders.kept().isEmpty());

    const QString third = folders.create();
    folders.removeAll();  // at quit
    EXPECT_FALSE(QFileInfo::exists(third));
}

TEST(ReceiptShareFoldersTest, ReleasesNothingItDidNotMake) {
    QDir temp(QDir::tempPath());
    // It carries the same prefix as a real share folder, so the name alone must not be enough for
    // release to delete it.
    const QString name = QStringLiteral("receipt_share_not_ours");
    ASSERT_TRUE(temp.mkpath(name));
    ReceiptShareFolders::instance().release(temp.filePath(name));
    EXPECT_TRUE(temp.exists(name));
    temp.rmdir(name);
}

}  // namespace
}  // namespace quillet
