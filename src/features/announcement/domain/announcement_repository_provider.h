#pragma once

#include "features/announcement/domain/announcement_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The one repository over the backend client (bound in data/).
extern const Provider<AnnouncementRepository> announcementRepositoryProvider;

}  // namespace quillet
