#pragma once

#include <qcoro/qcorotask.h>

namespace quillet {

// Gift-voucher images are a phone feature; the desktop never stores any, so
// the purge at sign-out has nothing to remove here.
class GifticonPathHelper {
public:
    static QCoro::Task<void> clearAllImages();
};

}  // namespace quillet
