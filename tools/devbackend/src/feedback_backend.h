#pragma once

namespace quillet::devbackend {

class DevBackend;

// The "submit-feedback" function and the table it stores into: it checks the
// body as the hosted function does, keeps the message and answers with its
// id and creation time; a device past its hourly count is refused with 429.
void registerFeedbackBackend(DevBackend& backend);

inline constexpr int kDevFeedbackPerDeviceHourly = 5;
inline constexpr int kDevFeedbackMaxMessageLength = 2000;
inline constexpr int kDevFeedbackMaxDiagnostics = 40;

}  // namespace quillet::devbackend
