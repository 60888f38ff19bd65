/*
 * Logs a skip and completes without waiting, so an awaiting caller goes straight on.
 */
#include "features/gifticon/data/gifticon_path_helper.h"

#include "base/log.h"

namespace quillet {

QCoro::Task<void> GifticonPathHelper::clearAllImages() {
    log::info(QStringLiteral("GifticonPathHelper"), QStringLiteral("clearAllImages: not initialized — skip"));
    co_return;
}

}  // namespace quillet
