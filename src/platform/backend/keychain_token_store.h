#pragma once

#include "platform/backend/memory_token_store.h"
#include "platform/backend/token_store.h"

#include <QString>

namespace quillet {

// Keeps the session in the operating system's credential store. Where no
// credential store answers (a headless machine, a locked or missing keyring)
// it keeps the session in memory only, so that nothing secret is ever
// written in clear; the user then signs in again at the next start.
class KeychainTokenStore final : public TokenStore {
public:
    explicit KeychainTokenStore(QString service = QStringLiteral("Quillet"), QString key = QStringLiteral("backend-session"));

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

    bool usesMemoryOnly() const { return _memoryOnly; }

private:
    QString _service;
    QString _key;
    bool _memoryOnly = false;
    MemoryTokenStore _fallback;
};

}  // namespace quillet
