/*
 * Checks the ledger menu and what choosing an entry does. The menu lists the personal ledger first
 * and then the shared ones, and a choice moves the ledger scope in the container, which the chip's
 * label follows. Events are processed after building the chip and after each choice, before
 * anything is checked.
 */
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"

#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/state/provider_container.h"
#include "support/ready_shared_access.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace quillet;

namespace {
QStringList menuTexts(const ScopedLedgerDropdownChip& chip) {
    QStringList texts;
    for (const QAction* action : chip.chip()->menu()->actions()) texts << action->text();
    return texts;
}
}  // namespace

TEST(ScopedLedgerDropdownChipTest, SharedLedgersShowTheirNamesAndTheChipTheSelectedOne) {
    // Only g1 is given a name, so the menu has to fall back to the id for g2.
    const SharedLedgerAccessReady access = test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g2"),
                                                             {{QStringLiteral("g1"), QStringLiteral("우리집")}});
    ProviderContainer container({sharedLedgerAccessProvider.overrideWithValue(access)});
    ScopedLedgerDropdownChip chip(container);
    QApplication::processEvents();
    EXPECT_EQ(menuTexts(chip), (QStringList{LedgerDropdownChip::personalLedgerName(), QStringLiteral("우리집"), QStringLiteral("g2")}));
    // The access is ready with two shared ledgers, yet the label stays personal until one is
    // chosen.
    EXPECT_EQ(chip.chip()->label(), LedgerDropdownChip::personalLedgerName());

    chip.choose(QStringLiteral("g2"));
    QApplication::processEvents();
    EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::shared);
    EXPECT_EQ(chip.chip()->label(), QStringLiteral("g2"));
    // An empty id stands for the personal ledger and brings the scope back.
    chip.choose(QString());
    QApplication::processEvents();
    EXPECT_EQ(container.read(ledgerScopeProvider), LedgerScope::personal);
}
