/*
 * Compares the end of the lowercased path with a fixed list, so "SCAN.JPG" passes; the file is not
 * opened.
 */
#include "core/utils/drop_image_file.h"

namespace quillet {

bool isDropImagePath(const QString& path) {
    static const char* const extensions[] = {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"};
    const QString lower = path.toLower();
    for (const char* extension : extensions) {
        if (lower.endsWith(QLatin1String(extension))) return true;
    }
    return false;
}

}  // namespace quillet
