#include "shared_entry_test_env.h"

#include "support/scoped_language.h"

#include <QDir>

namespace quillet::test {
namespace {

using Steps = EntryStepController;

// Renders the edit of a shared expense (ledger row, author line, Delete and
// Save) and the ledger selector, with a move pending, in the three
// languages, to PNG files under the build folder for a person to look at.
TEST_F(SharedEntryTest, ScreenshotsOfASharedEditAndTheLedgerSelector) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_entry"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        screen.reset();
        container.reset();
        SharedExpense row = sharedRow(QStringLiteral("Bakery"), 12000);
        row.memo = QStringLiteral("Sunday brunch");
        openEdit(shared->add(row));
        screen->startEditing(Steps::kNone);
        settle();
        const auto save = [&](const char* name) {
            const QString path = QStringLiteral("%1/%2_%3.png").arg(folder, QString::fromLatin1(name), QString::fromLatin1(code));
            ASSERT_TRUE(screen->grab().save(path)) << path.toStdString();
        };
        save("shared_edit");
        screen->startEditing(Steps::kLedger);
        settle();
        save("ledger_selector");
        fireAndForget(screen->ledgerSelector().onPicked(LedgerRef::shared(QStringLiteral("g2"))), QStringLiteral("test"));
        settle();
        save("move_pending");
    }
}

}  // namespace
}  // namespace quillet::test
