#pragma once

#include "platform/backend/file_token_store.h"
#include "platform/backend/token_store.h"

#include <QString>

#include <memory>

namespace quillet {

// Keeps the session in the operating system's credential store. Where no
// credential store answers (a plain window manager without a keyring, a
// locked or missing keyring) it keeps the session in a file only this user
// may read, in the application's private data folder, so that a restart
// still finds the sign-in. Which of the two is used is logged once.
class KeychainTokenStore final : public TokenStore {
public:
    // An empty fallback path means FileTokenStore::defaultPath().
    explicit KeychainTokenStore(QString service = QStringLiteral("Quillet"), QString key = QStringLiteral("backend-session"),
                                QString fallbackPath = {});

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

    bool systemCredentialStoreUnavailable() const override { return _fileOnly; }

private:
    void useFile(const QString& reason);
    void useSystemStore();
    FileTokenStore& file();

    QString _service;
    QString _key;
    QString _fallbackPath;
    bool _fileOnly = false;
    bool _reportedSystem = false;
    bool _reportedFile = false;
    std::unique_ptr<FileTokenStore> _file;
};

}  // namespace quillet
