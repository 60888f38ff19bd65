/*
 * Routes calls by channel name through one table of handlers that the whole process shares. A
 * channel object holds only its name and looks the handler up on each call, so a handler may be
 * registered after the channel object is built.
 */
#include "platform/channel/method_channel.h"

#include <qcoro/qcorotask.h>

#include <QHash>

namespace quillet {

namespace {

QHash<QString, MethodChannel::Handler>& handlers() {
    static QHash<QString, MethodChannel::Handler> registered;
    return registered;
}

}  // namespace

MethodChannel::MethodChannel(QString name) : _name(std::move(name)) {}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariantMap arguments) const {
    // A copy: the handler may be replaced while the call runs.
    const Handler handler = handlers().value(_name);
    if (!handler) throw MissingPluginError(_name, method);
    QVariant answer = co_await handler(std::move(method), std::move(arguments));
    co_return answer;
}

void MethodChannel::setHandler(const QString& channel, Handler handler) {
    // Empty handlers are not stored, so hasHandler() and the check in invokeMethod() agree.
    if (handler) handlers().insert(channel, std::move(handler));
    else handlers().remove(channel);
}

bool MethodChannel::hasHandler(const QString& channel) { return handlers().contains(channel); }

}  // namespace quillet
