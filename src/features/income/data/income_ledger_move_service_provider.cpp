/*
 * Wires the income move service from a personal port, the shared repository and a journal, and
 * builds a new one when the watched shared repository changes.
 */
#include "features/income/data/income_ledger_move_service_provider.h"

#include "features/income/data/income_data_source_move_port.h"
#include "features/income/data/income_ledger_move_journal.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<IncomeLedgerMoveService> incomeLedgerMoveServiceProvider{
    [](Ref& ref) -> std::shared_ptr<IncomeLedgerMoveService> {
        IncomeLedgerMoveService::Dependencies dependencies;
        dependencies.personal = std::make_shared<IncomeDataSourceMovePort>();
        dependencies.shared = ref.watch(sharedIncomeRepositoryProvider);
        // The null function makes the journal look up the start-up connection at each call;
        // without preferences it still records moves, just without the flag.
        dependencies.journal = std::make_shared<IncomeLedgerMoveJournal>(nullptr, sharedPreferencesOrNone(ref.container()));
        return std::make_shared<IncomeLedgerMoveService>(std::move(dependencies));
    },
    QStringLiteral("incomeLedgerMoveServiceProvider")};

}  // namespace quillet
