#include "features/sync/presentation/sync_view_model.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The sync runs are still to come; until then nothing syncs.
const Provider<SyncViewModel> syncViewModelProvider{
    [](Ref& ref) { return std::make_shared<SyncViewModel>(ref.container()); }, QStringLiteral("syncViewModelProvider")};

SyncViewModel::SyncViewModel(ProviderContainer&, QObject* parent) : QObject(parent) {}
SyncViewModel::SyncViewModel(QObject* parent) : QObject(parent) {}
SyncViewModel::~SyncViewModel() = default;

QCoro::Task<bool> SyncViewModel::syncNow() { co_return false; }
QCoro::Task<bool> SyncViewModel::startDesktopSync(QString) { co_return false; }

}  // namespace quillet
