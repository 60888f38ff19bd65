#pragma once

#include "base/error.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorofwd.h>

#include <functional>

namespace quillet {

// The user closed or cancelled the sign-in before it came back.
class WebAuthCancelledError : public Error {
public:
    WebAuthCancelledError() : Error(QStringLiteral("The sign-in was cancelled")) {}
};

// Opens a provider's sign-in page and gives the first address of the
// callback scheme that comes back. Only one sign-in waits at a time: a new
// one fails the one before, and a callback that arrives while none waits is
// dropped.
class WebAuthenticator {
public:
    virtual ~WebAuthenticator() = default;
    virtual QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) = 0;
    // Fails the waiting sign-in with WebAuthCancelledError.
    virtual void cancel() = 0;

    // Told when the sign-in page could not be shown (no browser started);
    // the wait goes on, so the user can open the address by hand.
    void setPageNotOpenedHandler(std::function<void(const QUrl&)> handler) { _pageNotOpened = std::move(handler); }

protected:
    void reportPageNotOpened(const QUrl& url) const {
        if (_pageNotOpened) _pageNotOpened(url);
    }

private:
    std::function<void(const QUrl&)> _pageNotOpened;
};

}  // namespace quillet
