/*
 * Hosts the preview page in a real window and stands a scripted coroutine in for the import.
 * open() builds a fresh window and navigator, goes to the data management route, opens the page
 * over it and keeps the pending result in `closed`. The page's commit ends up in
 * scriptedPreviewCommit(), which records the overrides and then waits, throws or answers as
 * `commits` says, so a test sets `commits` before it confirms. Static helpers build analyses and
 * find widgets by object name.
 */
#pragma once

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_provider.h"
#include "features/spreadsheet/presentation/desktop/smart_import_preview_screen.h"
#include "features/spreadsheet/presentation/smart_import_preview_view_model.h"
#include "features/spreadsheet/spreadsheet_test_fixture.h"
#include "support/held_calls.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet::test {

// What the page's commit callback was handed, and what it answers.
struct PreviewCommitScript {
    // With held.held set, a commit stays suspended until releaseAll().
    HeldCalls held;
    // One map per call, added before the gate, so a call that is still held or later throws is
    // recorded too.
    QList<QMap<QString, QString>> overrides;
    // When set, the commit throws an Error with this text and `result` is not used.
    std::optional<QString> raise;
    ImportResult result = ImportResult::success({}, 0, 0, {}, {}, {}, std::nullopt, 0);
};

// The script is read again after the gate, so it must outlive a suspended call. The overrides are
// taken by value, so the coroutine owns them while it waits.
inline QCoro::Task<ImportResult> scriptedPreviewCommit(PreviewCommitScript* script, QMap<QString, QString> overrides) {
    script->overrides.append(overrides);
    HeldCalls::Awaiter gate = script->held.wait(QStringLiteral("commit"));
    co_await gate;
    if (script->raise) throw Error(*script->raise);
    ImportResult result = script->result;
    co_return result;
}

// The preview page over a window's navigator (its root the data management
// page), with a scripted commit, in won.
class SmartImportPreviewTest : public SpreadsheetTest {
protected:
    // The order matters to the tests: it is the order of the combo box items, and "other" is the
    // fallback.
    SmartImportPreviewTest() { setCategories({{"food", "식비"}, {"cafe", "카페"}, {"other", "기타"}}); }
    // The window goes first and the events left over run while `closed`, the script and the
    // container still exist.
    ~SmartImportPreviewTest() override {
        window.reset();
        QCoreApplication::processEvents();
    }

    static RecipeEntry entry(int row, QDate date, double amount, QString store, QString category = {}, bool income = false) {
        return RecipeEntry{row, date, amount, std::move(store), std::move(category), QString(), income};
    }
    // An analysis of `entries` from the sheet "Bank"; `unmapped` names have no app category.
    static SmartImportAnalysis analysisOf(QList<RecipeEntry> entries, const QStringList& unmapped = {}, bool fromCache = false,
                                          int ignored = 0, int skipped = 0) {
        SmartImportAnalysis analysis;
        analysis.recipe.sheet = QStringLiteral("Bank");
        analysis.fingerprint = QStringLiteral("fp");
        analysis.fromCache = fromCache;
        analysis.parseResult.entries = std::move(entries);
        analysis.parseResult.ignoredRows = ignored;
        // Skipped rows are numbered from 100, away from the rows the entries use.
        for (int index = 0; index < skipped; ++index) analysis.parseResult.skipped.append({100 + index, RecipeRowSkipReason::invalidAmount});
        // Maps each expense category once, in order of first appearance, to food. Incomes and
        // empty names need no mapping, and the mappedCategoryId() check keeps a repeated name from
        // being added twice.
        for (const RecipeEntry& e : analysis.parseResult.entries)
            if (!e.isIncome && !e.category.isEmpty() && !unmapped.contains(e.category) &&
                !analysis.mappedCategoryId(e.category))
                analysis.categoryMapping.append({e.category, QStringLiteral("food")});
        for (const QString& name : unmapped) analysis.categoryMapping.append({name, std::nullopt});
        return analysis;
    }
    // entries(2) gives 1000 at "Store 1" on 1 March and 2000 at "Store 2" on 2 March. They have no
    // category, so nothing needs matching.
    static QList<RecipeEntry> entries(int count) {
        QList<RecipeEntry> list;
        for (int index = 0; index < count; ++index)
            list << entry(index + 1, QDate(2025, 3, 1).addDays(index), 1000 * (index + 1), QStringLiteral("Store %1").arg(index + 1));
        return list;
    }

    // Opens the page the way the data management page does.
    SmartImportPreviewScreen* open(const SmartImportAnalysis& analysis) {
        window = std::make_unique<QWidget>();
        window->resize(900, 760);
        navigator = new DesktopNavigator(previewContainer, DesktopScreenRegistry().factory(), nullptr, window.get());
        navigator->resize(900, 760);
        navigator->go(QStringLiteral("/settings/data"));
        window->show();
        PreviewCommitScript* script = &commits;
        SmartImportCommit commit = [script](SmartImportAnalysis, QMap<QString, QString> overrides) {
            return scriptedPreviewCommit(script, std::move(overrides));
        };
        // The task stays pending while the page is up, yet the page must already be on top when
        // startTask() returns, as the next line looks for it there.
        closed = startTask(SmartImportPreviewScreen::open(navigator->topScreen(), previewContainer, analysis, commit));
        auto* screen = dynamic_cast<SmartImportPreviewScreen*>(navigator->topScreen());
        EXPECT_TRUE(screen);
        // Waits for any state but loading. A timeout is reported here and the screen is still
        // returned; null means another page was on top.
        if (screen) EXPECT_TRUE(processEventsUntil([&] { return !std::holds_alternative<SmartImportPreviewLoading>(screen->viewModel()->state()); }));
        return screen;
    }
    template <typename T = QWidget>
    static T* child(QWidget* screen, const QString& name) {
        return screen ? screen->findChild<T*>(name) : nullptr;
    }
    // Asks whether the widget would show if the screen did, so the result does not depend on the
    // window being on display.
    static bool shown(QWidget* screen, const QString& name) {
        QWidget* widget = child(screen, name);
        return widget && widget->isVisibleTo(screen);
    }
    static QString text(QWidget* screen, const QString& name) {
        auto* label = child<QLabel>(screen, name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Won has no decimals, so the page shows amounts as whole numbers.
    ProviderContainer previewContainer{{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))}};
    PreviewCommitScript commits;
    std::unique_ptr<QWidget> window;
    DesktopNavigator* navigator = nullptr;
    std::shared_ptr<TaskProbe<std::optional<ImportResult>>> closed;
};

}  // namespace quillet::test
