#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"

#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/state/provider_container.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace quillet;

namespace {
QStringList menuTexts(const ScopedLedgerDropdownChip& chip) {
    QStringList texts;
    for (const QAction* action : chip.menu()->actions()) texts << action->text();
    return texts;
}
}  // namespace

TEST(ScopedLedgerDropdownChipTest, SharedLedgersShowTheirNamesAndAnUnnamedOneItsId) {
    SharedLedgerAccessReady access{{QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1")};
    access.groupNames.insert(QStringLiteral("g1"), QStringLiteral("우리집"));
    ProviderContainer container({sharedLedgerAccessProvider.overrideWithValue(access)});
    ScopedLedgerDropdownChip chip(container);
    QApplication::processEvents();
    EXPECT_EQ(menuTexts(chip), (QStringList{ScopedLedgerDropdownChip::personalLedgerName(), QStringLiteral("우리집"), QStringLiteral("g2")}));

    chip.choose(QStringLiteral("g1"));
    QApplication::processEvents();
    EXPECT_TRUE(chip.text().startsWith(QStringLiteral("우리집")));
    chip.choose(QStringLiteral("g2"));
    QApplication::processEvents();
    EXPECT_TRUE(chip.text().startsWith(QStringLiteral("g2")));
}
