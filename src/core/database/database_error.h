#pragma once

#include "base/error.h"

namespace quillet {

// An error reported by SQLite. The message carries SQLite's own text and the
// name of the primary result code ("database is locked (SQLITE_BUSY)"), so
// that the busy detection, which reads error texts, recognises a lock.
class DatabaseError : public Error {
public:
    DatabaseError(QString message, int resultCode) : Error(std::move(message)), _resultCode(resultCode) {}

    // SQLite's extended result code; 0 for errors raised by this layer itself.
    int resultCode() const { return _resultCode; }
    int primaryResultCode() const { return _resultCode & 0xff; }

private:
    int _resultCode;
};

}  // namespace quillet
