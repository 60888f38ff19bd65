#pragma once

#include "base/result.h"
#include "platform/xlsx/xlsx_limits.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace quillet {

// Reads entries of a zip archive held in memory, through minizip. Every
// inflated byte counts against the limits, whatever the archive declares.
class ZipArchiveReader {
public:
    ZipArchiveReader(QByteArray bytes, XlsxLimits limits);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    // Lists the entries; a failure for bytes that are not a zip archive or
    // hold more entries than allowed.
    Result<void> open();
    bool contains(const QString& name) const { return _names.contains(name); }
    // The whole inflated entry; a failure for a missing or damaged entry and
    // when a size cap is passed.
    Result<QByteArray> read(const QString& name);

    struct Memory {
        QByteArray bytes;
        qint64 position = 0;
    };

private:
    Memory _memory;
    XlsxLimits _limits;
    void* _zip = nullptr;
    QSet<QString> _names;
    qint64 _inflatedTotal = 0;
};

}  // namespace quillet
