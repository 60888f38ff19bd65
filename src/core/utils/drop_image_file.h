#pragma once

#include <QString>

namespace quillet {

// Whether a dropped file is an image the receipt reader accepts, by its
// extension, ignoring case.
bool isDropImagePath(const QString& path);

}  // namespace quillet
