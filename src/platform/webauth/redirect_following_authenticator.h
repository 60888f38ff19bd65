#pragma once

#include "platform/webauth/web_authenticator.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>

class QNetworkAccessManager;

namespace quillet {

// Walks the sign-in without a browser: it requests the address and follows
// each redirect until one points at the callback scheme. It serves the
// development backend (whose sign-in page approves a demo user when asked
// through a request header) and the tests. Fails when a page answers without
// a redirect, or after too many hops.
class RedirectFollowingAuthenticator final : public WebAuthenticator {
public:
    explicit RedirectFollowingAuthenticator(QList<QPair<QByteArray, QByteArray>> headers = {});
    ~RedirectFollowingAuthenticator() override;

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;
    void cancel() override { _cancelled = true; }

private:
    QList<QPair<QByteArray, QByteArray>> _headers;
    std::unique_ptr<QNetworkAccessManager> _network;
    bool _cancelled = false;
};

}  // namespace quillet
