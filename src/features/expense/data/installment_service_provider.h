#pragma once

#include "features/expense/domain/installment_service.h"
#include "platform/state/provider.h"

namespace quillet {

// The service over the personal expense repository; rebuilt with it.
extern const Provider<InstallmentService> installmentServiceProvider;

}  // namespace quillet
