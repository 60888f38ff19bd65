#pragma once
// A fresh bench user on the development backend, and a shared group it owns.

#include "await_blocking.h"
#include "backend_on_thread.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/memory_token_store.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace quillet::bench {

inline std::shared_ptr<BackendClient> signedInBenchClient(BackendOnThread& server) {
    auto client = std::make_shared<BackendClient>(server.config(), std::make_unique<MemoryTokenStore>());
    awaitBlocking([](BackendClient& c) -> QCoro::Task<bool> {
        co_await c.auth().signUp(QStringLiteral("bench@example.com"), QStringLiteral("password123"));
        co_return true;
    }(*client));
    return client;
}

// The new group's id; none (with the reason on stderr) when the backend refused it.
inline std::optional<QString> createBenchGroup(const std::shared_ptr<BackendClient>& client) {
    SharedLedgerRepository groups(client, std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance()));
    const auto created = awaitBlocking(groups.createGroup(QStringLiteral("Bench")));
    if (created.isFailure()) {
        std::fprintf(stderr, "no group: %s\n", qPrintable(created.message()));
        return std::nullopt;
    }
    return created.value().id;
}

}  // namespace quillet::bench
