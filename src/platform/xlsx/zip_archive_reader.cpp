/*
 * Lets minizip read an archive out of a byte array through file callbacks, and limits how much may
 * be inflated. open() connects the callbacks to _memory and collects the entry names, so it has to
 * run before read(), which finds, inflates and closes one entry per call. The callbacks share one
 * position and the inflated total grows from read to read, so calls on one reader must not
 * overlap.
 */
#include "platform/xlsx/zip_archive_reader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// minizip's file functions over a byte array in memory.
voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK readMemory(voidpf opaque, voidpf, void* buffer, uLong size) {
    auto* memory = static_cast<ZipArchiveReader::Memory*>(opaque);
    const qint64 available = std::max<qint64>(0, memory->bytes.size() - memory->position);
    // A request past the end is cut to what is left: at position 90 of 100 bytes, asking for 16
    // gives 10.
    const qint64 count = std::min<qint64>(available, qint64(size));
    std::memcpy(buffer, memory->bytes.constData() + memory->position, size_t(count));
    memory->position += count;
    return uLong(count);
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellMemory(voidpf opaque, voidpf) {
    return ZPOS64_T(static_cast<ZipArchiveReader::Memory*>(opaque)->position);
}

long ZCALLBACK seekMemory(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<ZipArchiveReader::Memory*>(opaque);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = memory->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = memory->bytes.size();
    const qint64 target = base + qint64(offset);
    // The end itself is a valid target, as minizip seeks there to learn the size. A target outside
    // the bytes leaves the position as it was.
    if (target < 0 || target > memory->bytes.size()) return -1;
    memory->position = target;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK errorMemory(voidpf, voidpf) { return 0; }

}  // namespace

ZipArchiveReader::ZipArchiveReader(QByteArray bytes, XlsxLimits limits)
    : _memory{std::move(bytes), 0}, _limits(limits) {}

ZipArchiveReader::~ZipArchiveReader() {
    if (_zip) unzClose(_zip);
}

Result<void> ZipArchiveReader::open() {
    if (_memory.bytes.size() > _limits.maxFileBytes) return Failure(QStringLiteral("The file is too large"));
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = errorMemory;
    // minizip keeps this pointer for every later call, so _memory must stay in place until the
    // archive is closed.
    functions.opaque = &_memory;
    // The name is only a label, since openMemory ignores it.
    _zip = unzOpen2_64("memory", &functions);
    if (!_zip) return Failure(QStringLiteral("Not a zip archive"));

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(_zip, &global) != UNZ_OK) return Failure(QStringLiteral("Unreadable zip directory"));
    if (global.number_entry > ZPOS64_T(_limits.maxEntries)) return Failure(QStringLiteral("Too many zip entries"));

    int status = unzGoToFirstFile(_zip);
    int seen = 0;
    while (status == UNZ_OK) {
        // The count checked above is the archive's own statement, so the entries met on the walk
        // are counted too.
        if (++seen > _limits.maxEntries) return Failure(QStringLiteral("Too many zip entries"));
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Failure(QStringLiteral("Unreadable zip entry"));
        _names.insert(QString::fromUtf8(name));
        status = unzGoToNextFile(_zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) return Failure(QStringLiteral("Unreadable zip directory"));
    return ok();
}

Result<QByteArray> ZipArchiveReader::read(const QString& name) {
    if (!_zip || !_names.contains(name)) return Failure(QStringLiteral("Missing zip entry ") + name);
    // The 1 asks for a case-sensitive match, in line with the lookup in _names.
    if (unzLocateFile(_zip, name.toUtf8().constData(), 1) != UNZ_OK || unzOpenCurrentFile(_zip) != UNZ_OK)
        return Failure(QStringLiteral("Unreadable zip entry ") + name);
    QByteArray content;
    char chunk[64 * 1024];
    int count = 0;
    while ((count = unzReadCurrentFile(_zip, chunk, sizeof chunk)) > 0) {
        // Added before the limits are checked and never taken back, so failed entries and repeated
        // reads of one entry also use up the total.
        _inflatedTotal += count;
        if (content.size() + count > _limits.maxEntryBytes || _inflatedTotal > _limits.maxTotalBytes) {
            unzCloseCurrentFile(_zip);
            return Failure(QStringLiteral("Zip entry too large: ") + name);
        }
        content.append(chunk, count);
    }
    // A damaged stream or a wrong checksum shows in either call.
    const int closed = unzCloseCurrentFile(_zip);
    if (count < 0 || closed != UNZ_OK) return Failure(QStringLiteral("Damaged zip entry ") + name);
    return Success<QByteArray>{std::move(content)};
}

}  // namespace quillet
