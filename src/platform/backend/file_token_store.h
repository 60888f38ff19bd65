#pragma once

#include "platform/backend/token_store.h"

#include <QString>

namespace quillet {

// Keeps the session in one file that only this user may read (mode 0600),
// below the application's private data folder. The file is replaced whole on
// every save, so a crash leaves the old session or the new one, never half.
// What the credential store falls back to where no system store answers.
class FileTokenStore final : public TokenStore {
public:
    explicit FileTokenStore(QString path);

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray session) override;
    QCoro::Task<void> clear() override;

    const QString& path() const { return _path; }

    // The file in the application-support folder; throws Error when that
    // folder cannot be had.
    static QString defaultPath();
    // Deletes the default file, if any (the local purge calls it).
    static void removeDefault();

private:
    QString _path;
};

}  // namespace quillet
