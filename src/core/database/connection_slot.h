#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillet {

class Database;
class PendingOpen;

// The connection of one entry class and the open under way: the first caller
// runs the open, callers that arrive while it waits (a busy retry) await the
// same outcome, and a failed open is forgotten so the next call starts over.
class ConnectionSlot {
public:
    using Opener = std::function<QCoro::Task<std::shared_ptr<Database>>()>;

    ConnectionSlot();
    ~ConnectionSlot();

    // The open connection; opens through `opener` when there is none.
    // `onFailure` sees the error text of a failed open before it is rethrown.
    QCoro::Task<std::shared_ptr<Database>> get(Opener opener, std::function<void(const QString&)> onFailure = {});

    // The connection when one is open, else null.
    std::shared_ptr<Database> current() const;
    // Forgets the connection and any open under way.
    void reset();

private:
    std::shared_ptr<Database> _database;
    std::shared_ptr<PendingOpen> _pending;
};

}  // namespace quillet
