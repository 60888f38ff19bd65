#pragma once

#include <QString>

namespace quillet {

class Preferences;

// The analytics part of start-up. Analytics must never stop the program:
// each function catches and logs its own errors.

// Starts the batching client under the device identifier, sets the
// properties every event carries, identifies the device (and sends
// `first_open` once per installation), then sends `app_open` and
// `app_foreground`.
void initializeDesktopAnalytics(const QString& deviceId, Preferences& preferences);

// Identifies the device with its version, installation date, locale and
// operating system; on the first open of this installation (neither
// `has_opened_before` nor `onboarding_completed` set) sends `first_open`.
void sendDesktopIdentityAndFirstOpen(const QString& appVersion, const QString& deviceId, Preferences& preferences);

// The stored `install_date`; when missing, the date part of
// `onboarding_completed_date` (or of now in UTC), which is then stored.
QString getInstallDate(Preferences& preferences);

}  // namespace quillet
