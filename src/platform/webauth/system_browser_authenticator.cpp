#include "platform/webauth/system_browser_authenticator.h"

#include "base/log.h"
#include "platform/webauth/callback_handoff.h"

#include <QDesktopServices>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

SystemBrowserAuthenticator::SystemBrowserAuthenticator(CallbackHandoff* handoff, QObject* parent)
    : QObject(parent), _handoff(handoff) {
    connect(handoff, &CallbackHandoff::callbackReceived, this, &SystemBrowserAuthenticator::onCallback);
}

QCoro::Task<QUrl> SystemBrowserAuthenticator::authenticate(QUrl url, QString callbackScheme) {
    // A newer sign-in ends the one before it.
    if (_waiting) cancel();
    const quint64 attempt = ++_attempt;
    _scheme = callbackScheme;
    _received.clear();
    _cancelled = false;
    _waiting = true;
    if (!QDesktopServices::openUrl(url)) {
        // The address still works when opened by hand, and its callback
        // comes back the same way: keep waiting.
        log::warning(u"WebAuth", QStringLiteral("The system browser could not be opened"));
        reportPageNotOpened(url);
    }
    while (_waiting && attempt == _attempt) co_await qCoro(this, &SystemBrowserAuthenticator::settled);
    if (attempt != _attempt || _cancelled || _received.isEmpty()) throw WebAuthCancelledError();
    _waiting = false;
    co_return QUrl(_received);
}

void SystemBrowserAuthenticator::cancel() {
    if (!_waiting) return;
    _cancelled = true;
    _waiting = false;
    Q_EMIT settled();
}

void SystemBrowserAuthenticator::onCallback(const QUrl& url) {
    // Only the first address of the scheme, and only while a sign-in waits.
    if (!_waiting || url.scheme().compare(_scheme, Qt::CaseInsensitive) != 0) {
        log::info(u"WebAuth", QStringLiteral("Callback dropped: no sign-in is waiting"));
        return;
    }
    _received = url;
    _waiting = false;
    Q_EMIT settled();
}

}  // namespace quillet
