#pragma once

#include <QString>

namespace quillet {

// Shown when the backend gave no answer (offline, time-out): the user can
// check the connection and try again; nothing was lost or ended.
inline const QString kNetworkUnstableMessage =
    QStringLiteral("네트워크가 불안정합니다.\n연결을 확인한 뒤 다시 시도해주세요.");

}  // namespace quillet
