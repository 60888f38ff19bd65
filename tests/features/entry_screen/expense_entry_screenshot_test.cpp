#include "entry_screen_test_env.h"

#include "support/scoped_language.h"

#include <QDir>

namespace quillet::test {
namespace {

using namespace expense_entry;
using Steps = EntryStepController;

// Renders the entry form with each of its panels open, in the three
// languages, to PNG files under the build folder for a person to look at.
TEST_F(EntryScreenTest, ScreenshotsOfTheFormWithEachPanelOpen) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/entry_screen"));
    ASSERT_TRUE(QDir().mkpath(folder));
    methods = {method("pm-1", "Card"), method("pm-2", "Cash")};
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        screen.reset();
        container.reset();
        open();
        fill(QStringLiteral("Bakery"), 12000, QStringLiteral("food"));
        for (const auto& [step, name] : {std::pair{Steps::kPaymentMethod, "payment_method"}, std::pair{Steps::kCategory, "category"},
                                         std::pair{Steps::kAmount, "amount_keypad"}, std::pair{Steps::kUnitPrice, "unit_price_keypad"},
                                         std::pair{Steps::kNone, "no_panel"}}) {
            screen->startEditing(step, form().amount);
            settle();
            const QString path = QStringLiteral("%1/form_%2_%3.png").arg(folder, QString::fromLatin1(name), QString::fromLatin1(code));
            ASSERT_TRUE(screen->grab().save(path)) << path.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillet::test
