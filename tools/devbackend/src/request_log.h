#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace quillet::devbackend {

// What the backend received, for tests to count and inspect. It keeps no
// header and no body, so no token or password is ever in it.
struct LoggedRequest {
    QByteArray method;
    QString path;
    QString query;  // decoded
    QString userId;
    int status = 0;  // 0: not answered (an injected time-out or drop)
    bool injected = false;
};

class RequestLog {
public:
    void add(LoggedRequest entry) {
        _entries.push_back(std::move(entry));
        if (_observer) _observer(_entries.back());
    }
    // Called with each request once its reply is decided and before it is
    // sent, so a test can change the data exactly between two requests.
    void setObserver(std::function<void(const LoggedRequest&)> observer) { _observer = std::move(observer); }
    const std::vector<LoggedRequest>& entries() const { return _entries; }
    void clear() { _entries.clear(); }
    // Requests whose method matches (empty: any) and whose path starts with the prefix.
    int count(const QByteArray& method, const QString& pathPrefix) const;

private:
    std::vector<LoggedRequest> _entries;
    std::function<void(const LoggedRequest&)> _observer;
};

}  // namespace quillet::devbackend
