#include "support/temp_dir.h"

#include "dev_backend.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::DevBackend;
using devbackend::DevTable;

std::vector<std::string> memos(const DevBackend& backend) {
    std::vector<std::string> result;
    for (const Json& row : backend.rows(QStringLiteral("notes"))) result.push_back(row.value("memo", std::string()));
    return result;
}

void registerNotes(DevBackend& backend) {
    backend.registerTable(DevTable{.name = QStringLiteral("notes"), .primaryKey = {QStringLiteral("id")}, .syncVersioned = true});
}

// The rows kept in memory and the rows in the backend's file agree: order,
// replacements in place, removals, and what a restart reads back.
TEST(DevRowStoreTest, WritesReplaceInPlaceRemovalsCloseTheGapAndARestartReadsTheSameRows) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("backend.db"));
    std::vector<std::string> before;
    {
        DevBackend backend(path);
        registerNotes(backend);
        for (const char* id : {"a", "b", "c", "d"}) backend.writeRow(QStringLiteral("notes"), Json{{"id", id}, {"memo", id}});
        backend.writeRow(QStringLiteral("notes"), Json{{"id", "b"}, {"memo", "b2"}});
        backend.deleteRow(QStringLiteral("notes"), Json{{"id", "a"}});
        backend.writeRow(QStringLiteral("notes"), Json{{"id", "e"}, {"memo", "e"}});
        backend.writeRow(QStringLiteral("notes"), Json{{"id", "c"}, {"memo", "c2"}});
        backend.deleteRow(QStringLiteral("notes"), Json{{"id", "missing"}});
        before = memos(backend);
        EXPECT_EQ(before, (std::vector<std::string>{"b2", "c2", "d", "e"}));
    }
    DevBackend restarted(path);
    registerNotes(restarted);
    EXPECT_EQ(memos(restarted), before);
    // The index follows the removal: a later write to a moved row replaces it.
    restarted.writeRow(QStringLiteral("notes"), Json{{"id", "e"}, {"memo", "e2"}});
    EXPECT_EQ(memos(restarted), (std::vector<std::string>{"b2", "c2", "d", "e2"}));
}

}  // namespace
}  // namespace quillet
