#pragma once

#include "platform/backend/token_store.h"

namespace quillet {

// Keeps the session for this run only: the user signs in again next start.
// What the tests use, and what the credential store falls back to.
class MemoryTokenStore final : public TokenStore {
public:
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

private:
    std::optional<QByteArray> _session;
};

}  // namespace quillet
