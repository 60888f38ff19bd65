#pragma once

#include <QObject>

#include <exception>
#include <memory>

namespace quillet {

class Database;

// The completion handle of one open: callers that arrive while it runs wait
// for `settled` and then read the connection or the error.
class PendingOpen : public QObject {
    Q_OBJECT
public:
    void succeed(std::shared_ptr<Database> database) {
        _database = std::move(database);
        _settled = true;
        Q_EMIT settled();
    }
    void fail(std::exception_ptr error) {
        _error = std::move(error);
        _settled = true;
        Q_EMIT settled();
    }

    bool isSettled() const { return _settled; }
    // The connection, or rethrows the error of the failed open.
    std::shared_ptr<Database> outcome() const {
        if (_error) std::rethrow_exception(_error);
        return _database;
    }

Q_SIGNALS:
    void settled();

private:
    std::shared_ptr<Database> _database;
    std::exception_ptr _error;
    bool _settled = false;
};

}  // namespace quillet
