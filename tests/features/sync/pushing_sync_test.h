#pragma once

#include "features/sync/data/sync_push_service.h"
#include "support/await_task.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quillet::test {

// A synchronisation test whose push service runs from SetUp to TearDown, so
// the stores' writes go out to the in-process backend as in the application.
class PushingSyncTest : public SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        service = startPushService();
    }
    void TearDown() override {
        stopPushService(service);
        SyncTestBase::TearDown();
    }
    // Waits until every push in flight has its answer.
    void settle() { ASSERT_TRUE(processEventsUntil([this] { return service->inFlightCount() == 0; })); }
    // The backend's row with this cloud id, if it has one.
    std::optional<Json> cloudRow(const QString& table, const QString& cloudId) {
        for (const Json& row : cloudRows(table))
            if (row.value("cloud_id", Json()) == toStd(cloudId)) return row;
        return std::nullopt;
    }

    std::unique_ptr<SyncPushService> service;
};

}  // namespace quillet::test
