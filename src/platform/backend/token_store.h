#pragma once

#include <QByteArray>

#include <optional>

#include <qcoro/qcorofwd.h>

namespace quillet {

// Where the backend session (its tokens) is kept between starts. Never the
// preferences file: the tokens are secrets.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<void> save(QByteArray session) = 0;
    virtual QCoro::Task<void> clear() = 0;

    // True when the system's credential store did not answer and the session
    // lives in a private file instead (the account page says so).
    virtual bool systemCredentialStoreUnavailable() const { return false; }
};

}  // namespace quillet
