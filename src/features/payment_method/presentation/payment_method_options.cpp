/*
 * Prepares payment methods for display: picker choices, the label on an entry, and the rows of the
 * spending breakdown. All three rely on the resolver to find methods, and a deleted method keeps
 * its name but carries a mark.
 */
#include "features/payment_method/presentation/payment_method_options.h"

#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"

#include <algorithm>

namespace quillet {

namespace {

QString nameWithMark(const PaymentMethodEntity& method) {
    return method.isDeleted() ? method.name + QStringLiteral(" (") + paymentMethodDeletedMark() + QLatin1Char(')')
                              : method.name;
}

}  // namespace

QList<PaymentMethodOption> paymentMethodOptions(const PaymentMethodResolver& resolver,
                                                const std::optional<QString>& selectedId) {
    // Folding an empty id into no selection here lets the "None" row and the resolver see the same
    // state.
    const std::optional<QString> selected =
        selectedId && !selectedId->isEmpty() ? selectedId : std::optional<QString>();
    QList<PaymentMethodOption> options;
    options.append({std::nullopt, QStringLiteral("block"), tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None")),
                    std::nullopt, !selected});
    for (const PaymentMethodEntity& method : resolver.selectableFor(selected)) {
        PaymentMethodOption option;
        option.id = method.id;
        option.iconName = paymentMethodTypeIconName(method.type);
        option.name = method.name;
        // The mark is kept apart from the name here, unlike in the badge and breakdown, where it
        // is joined on.
        if (method.isDeleted()) option.suffix = paymentMethodDeletedMark();
        option.selected = selected == method.id;
        options.append(option);
    }
    return options;
}

std::optional<QString> paymentMethodBadgeText(const PaymentMethodResolver& resolver, const std::optional<QString>& id) {
    const PaymentMethodEntity* method = resolver.byId(id);
    if (!method) return std::nullopt;
    return nameWithMark(*method);
}

std::vector<PaymentMethodBreakdownRow> paymentMethodBreakdownRows(const PaymentMethodTotals& totals,
                                                                  const PaymentMethodResolver& resolver) {
    std::vector<PaymentMethodBreakdownRow> rows;
    for (const auto& [id, amount] : totals) {
        const PaymentMethodEntity* method = resolver.byId(id);
        // Skipped rows don't count towards the total either, so the shares describe just what is
        // listed. The negated test also drops NaN, which would break the sort.
        if (!method || !(amount > 0)) continue;
        rows.push_back({nameWithMark(*method), paymentMethodTypeIconName(method->type), amount, 0});
    }
    // Equal amounts keep the order of the totals, so the rows don't swap places between renders.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PaymentMethodBreakdownRow& a, const PaymentMethodBreakdownRow& b) { return a.amount > b.amount; });
    double total = 0;
    for (const PaymentMethodBreakdownRow& row : rows) total += row.amount;
    // Needs the finished sum, hence the second pass: amounts of 300 and 100 give 0.75 and 0.25.
    for (PaymentMethodBreakdownRow& row : rows) row.share = total > 0 ? row.amount / total : 0;
    return rows;
}

}  // namespace quillet
