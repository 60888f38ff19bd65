#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillet {

// The exception that data sources throw. Repositories catch it (and anything
// else) and return a Failure.
class Error : public std::exception {
public:
    explicit Error(QString message) : _message(std::move(message)), _utf8(_message.toUtf8()) {}
    const QString& message() const { return _message; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

}  // namespace quillet
