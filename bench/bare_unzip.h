#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <minizip/unzip.h>

namespace quillet::bench {

// One workbook entry unzipped with minizip's own file functions, the bare
// side of the workbook benches; empty when the entry cannot be read.
inline QByteArray bareUnzipEntry(const QString& path, const char* name) {
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    QByteArray content;
    if (zip && unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char chunk[64 * 1024];
        int count = 0;
        while ((count = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0) content.append(chunk, count);
        unzCloseCurrentFile(zip);
    }
    if (zip) unzClose(zip);
    return content;
}

}  // namespace quillet::bench
