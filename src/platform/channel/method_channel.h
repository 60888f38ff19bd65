#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// No native side answers this channel on this machine.
class MissingPluginError : public std::runtime_error {
public:
    explicit MissingPluginError(const QString& channel, const QString& method)
        : std::runtime_error(QString(QStringLiteral("No implementation found for method ") + method + QStringLiteral(" on channel ") + channel).toStdString()) {}
};

// The native side answered with an error.
class PlatformChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Named method channels between the application and native code of the
// platform it runs on. A native part registers a handler per channel; calls
// are asynchronous and answer with a value (a text, a map, none...).
class MethodChannel {
public:
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariantMap arguments)>;

    explicit MethodChannel(QString name);

    const QString& name() const { return _name; }
    // Throws MissingPluginError when no handler is registered for the channel
    // (or it does not know the method), PlatformChannelError when it failed.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) const;

    // Registers (or, with an empty handler, removes) the native side of a channel.
    static void setHandler(const QString& channel, Handler handler);
    static bool hasHandler(const QString& channel);

private:
    QString _name;
};

}  // namespace quillet
