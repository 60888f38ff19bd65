#pragma once

#include "features/payment_method/data/payment_method_repository.h"
#include "features/payment_method/domain/payment_method_breakdown.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/payment_method/domain/payment_method_store.h"
#include "platform/state/provider.h"

namespace quillet {

class ExpenseRepository;

// The one personal repository, over ExpenseDatabase, for the whole run.
extern const Provider<PaymentMethodRepository> paymentMethodRepositoryProvider;

// The store of a scope: the personal repository, or a new shared store for
// a group (so invalidating a group's key gives a fresh store object).
extern const FamilyProvider<PaymentMethodStore, PaymentMethodScopeKey> paymentMethodStoreProvider;

// A resolver over every method of the scope, deleted ones included; a failed
// read gives the empty resolver, never an error. Rebuilt when the store is
// invalidated.
extern const FutureFamilyProvider<PaymentMethodResolver, PaymentMethodScopeKey> paymentMethodResolverProvider;
// The personal scope's resolver, for screens that know only that ledger.
extern const FutureProvider<PaymentMethodResolver> personalPaymentMethodResolverProvider;

// Spending per method over whole days, recomputed after every change of the
// expense data; a failed read is an empty breakdown. Released when unwatched.
extern const FutureFamilyProvider<PaymentMethodTotals, PaymentMethodBreakdownArgs> paymentMethodBreakdownProvider;
// The personal read behind it: a failed read is an empty breakdown.
PaymentMethodTotals readPersonalPaymentMethodTotals(ExpenseRepository& expenses, const PaymentMethodBreakdownArgs& args);

}  // namespace quillet
