#pragma once

// The providers are declared beside the report source's interface, so that
// the shared-ledger data can install its factory; they are defined in
// data/budget_report_source_provider.cpp.
#include "features/budget/domain/budget_report_source_provider.h"
