#pragma once

#include "base/json.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "support/phone_simulator.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quillet::test {

// The phone's part in pairing a desktop, as the mobile edition plays it.

// (Bodies are built outside the coroutines: GCC 12 rejects these braced
// lists inside a coroutine body.)
inline Json phoneDeviceRow(const QString& userId, const QString& deviceId, const QString& platform) {
    return Json{{"user_id", toStd(userId)}, {"device_id", toStd(deviceId)}, {"platform", toStd(platform)}};
}
inline Json approvalArgs(const QString& code, const QString& phoneDeviceId) {
    return Json{{"p_code", toStd(code)}, {"p_device_id", toStd(phoneDeviceId)}};
}
inline UpsertOptions byUserAndDevice() { return UpsertOptions{{QStringLiteral("user_id"), QStringLiteral("device_id")}}; }

// The phone's own row in `user_devices`: with it the account has a known phone.
inline QCoro::Task<void> registerPhoneDevice(PhoneSimulator& phone, QString platform = QStringLiteral("android"),
                                            QString deviceId = QStringLiteral("phone-device-1")) {
    const QString userId = phone.client().auth().currentUser()->id;
    co_await phone.client()
        .from(QStringLiteral("user_devices"))
        .upsert(phoneDeviceRow(userId, deviceId, platform), byUserAndDevice())
        .execute();
}

// Approves the code shown on the desktop; the backend then creates that
// desktop's session. Refused unless the code belongs to the phone's account.
inline QCoro::Task<Json> approvePairingCode(PhoneSimulator& phone, QString code,
                                            QString phoneDeviceId = QStringLiteral("phone-device-1")) {
    co_return co_await phone.client().rpc(QStringLiteral("approve_pairing_code"), approvalArgs(code, phoneDeviceId));
}

}  // namespace quillet::test
