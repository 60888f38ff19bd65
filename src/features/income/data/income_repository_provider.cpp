#include "features/income/data/income_repository_provider.h"

namespace quillet {

namespace {

class UnavailableIncomeRepository : public IncomeRepository {
public:
    Result<QString> save(const Income&) override {
        return Failure(QStringLiteral("Failed to save income: incomes cannot be stored on this desktop yet"));
    }
};

}  // namespace

const Provider<IncomeRepository> incomeRepositoryProvider{
    [](Ref&) { return std::make_shared<UnavailableIncomeRepository>(); }, QStringLiteral("incomeRepositoryProvider")};

}  // namespace quillet
