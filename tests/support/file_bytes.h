#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quillet::test {

// A file's bytes (empty when it cannot be read), and a file made of exactly
// these bytes: for tests that damage files and check that nothing touched them.
inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace quillet::test
