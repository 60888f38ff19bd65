#pragma once

#include "platform/webauth/web_authenticator.h"

#include <QObject>
#include <QPointer>

namespace quillet {

class CallbackHandoff;

// Opens the provider page in the system browser and waits for the callback
// address that the operating system hands back through the CallbackHandoff.
class SystemBrowserAuthenticator final : public QObject, public WebAuthenticator {
    Q_OBJECT
public:
    explicit SystemBrowserAuthenticator(CallbackHandoff* handoff, QObject* parent = nullptr);

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;
    void cancel() override;
    bool isWaiting() const { return _waiting; }

Q_SIGNALS:
    void settled();

private:
    void onCallback(const QUrl& url);

    QPointer<CallbackHandoff> _handoff;
    QString _scheme;
    bool _waiting = false;
    bool _cancelled = false;
    QUrl _received;
    quint64 _attempt = 0;
};

}  // namespace quillet
