#include "features/income/data/income_repository_provider.h"

#include "features/income/data/income_repository_impl.h"

namespace quillet {

const Provider<IncomeRepository> incomeRepositoryProvider{
    [](Ref&) { return std::make_shared<IncomeRepositoryImpl>(); }, QStringLiteral("incomeRepositoryProvider")};

}  // namespace quillet
