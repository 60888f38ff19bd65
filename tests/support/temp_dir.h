#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quillet::test {

// A temporary folder that lives for one test.
class TempDir {
public:
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};

}  // namespace quillet::test
