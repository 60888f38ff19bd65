#pragma once

namespace quillet::devbackend {

class DevBackend;

// `sync_shared_payment_methods`: one row per group and cloud id, read and
// written by the group's members only (a non-member's update matches no row,
// an insert is refused with 42501).
void registerSharedPaymentMethodsBackend(DevBackend& backend);

}  // namespace quillet::devbackend
