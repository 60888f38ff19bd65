#pragma once

#include "base/error.h"
#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/domain/ai_report_request.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyFormatter;
class ExpenseRepository;
class IncomeRepository;

// The span's expenses could not be read; carries the repository's message.
class AiReportStateError : public Error {
public:
    using Error::Error;
};

// Reads, one after another, the span's expenses (the only read that may fail
// the call: AiReportStateError), its incomes, the comparable span of the
// previous cycle and the expenses already recorded for the rest of the
// cycle, then builds the payload. Locale and unit follow the currency.
QCoro::Task<AiReportPayload> buildAiReportPayloadFor(const CurrencyFormatter& formatter, ExpenseRepository& expenses,
                                                     IncomeRepository& incomes, AiReportRequest request);

}  // namespace quillet
