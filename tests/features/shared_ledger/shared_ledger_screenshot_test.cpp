/*
 * Draws shared-ledger widgets into PNG files, once for each pair of screenshot language and theme.
 * A pass sets the language and the theme first, then builds its widgets, shows them, lets pending
 * events run and grabs them. The assertions cover the making of the folder and the saving of the
 * images, so how a view looks is not checked here. The theme is set on the application object and
 * outlasts a pass, which is why the test resets it at the end.
 */
#include "features/shared_ledger/presentation/shared_ledger_onboarding_texts.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_selector.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"
#include "platform/state/provider_container.h"
#include "support/ready_shared_access.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the gates' four explanations, the open ledger chooser with two
// ledgers and the group selector in every language and both themes, so a
// person can look at them under the build folder.
TEST(SharedLedgerScreenshotTest, RendersTheGateViewsTheChooserAndTheSelector) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_ledger_gates"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<SharedLedgerGroup> groups{{QStringLiteral("g1"), QStringLiteral("우리집 생활비")},
                                          {QStringLiteral("g2"), QStringLiteral("Trip 2026 with a rather long name")}};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        for (const bool dark : {false, true}) {
            test::ScopedLanguage scoped(language);
            AppTheme::apply(*qApp, dark);
            // Keeps the passes from overwriting one another: with a code of en, the dark pass
            // would write account_required_en_dark.png.
            const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(code), dark ? "dark" : "light");
            const auto save = [&](const QImage& image, const QString& name) {
                EXPECT_TRUE(image.save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix))) << name.toStdString();
            };
            const struct {
                const char* name;
                SharedLedgerOnboardingText text;
            } views[] = {{"account_required", SharedLedgerOnboardingText::accountRequired()},
                         {"setup_required", SharedLedgerOnboardingText::setupRequired()},
                         {"load_failed", SharedLedgerOnboardingText::loadFailed(QStringLiteral("Ledger stats"))},
                         {"not_available", SharedLedgerOnboardingText::notAvailable()}};
            for (const auto& view : views) {
                SharedLedgerOnboardingView shown({view.text.icon, view.text.title, view.text.message, view.text.actionLabel, [] {}});
                // A plain QWidget subclass does not paint a style sheet background without this
                // attribute, so the grab could lack it.
                shown.setAttribute(Qt::WA_StyledBackground);
                shown.resize(720, 560);
                shown.show();
                QApplication::processEvents();
                save(shown.grab().toImage(), QString::fromLatin1(view.name));
            }

            // The page is declared before the chip, so the chip is destroyed first and detaches
            // itself. In the other order the page would delete a child that lives on the stack.
            QWidget page;
            page.resize(360, 60);
            LedgerDropdownChip chip(LedgerRef::shared(QStringLiteral("g1")), groups, [](const LedgerRef&) {}, [] {}, &page);
            chip.move(12, 12);
            chip.resize(chip.sizeHint());
            page.show();
            QApplication::processEvents();
            // popup() returns at once, where exec() would block the test. The menu is a window of
            // its own and is absent from a grab of the page, so the two images are joined below.
            chip.menu()->popup(page.mapToGlobal(QPoint(12, 12 + chip.height())));
            QApplication::processEvents();
            const QImage header = page.grab().toImage();
            const QImage menu = chip.menu()->grab().toImage();
            // Wide enough for the menu at its offset of 12: a 360 wide header with a 400 wide menu
            // gives 412, with a 200 wide menu 360.
            QImage shot(qMax(header.width(), menu.width() + 12), header.height() + menu.height(), QImage::Format_ARGB32);
            shot.fill(page.palette().window().color());
            QPainter painter(&shot);
            painter.drawImage(0, 0, header);
            painter.drawImage(12, header.height(), menu);
            painter.end();
            save(shot, QStringLiteral("chooser_open"));
            chip.menu()->hide();

            ProviderContainer container;
            SharedLedgerGroupSelector selector(container, test::readyAccess(groups), [] {});
            selector.setAttribute(Qt::WA_StyledBackground);
            selector.resize(560, 48);
            selector.show();
            QApplication::processEvents();
            save(selector.grab().toImage(), QStringLiteral("group_selector"));
        }
    }
    // The last pass was dark, and later tests in this process would inherit that.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
