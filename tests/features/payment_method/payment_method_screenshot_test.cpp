/*
 * Draws the payment-method widgets over a real database and saves each view as a PNG whose name
 * carries the language code and theme. Both tests loop over languages and themes and build the
 * language scope, database, provider container and widgets anew in each pass, so that one pass
 * leaves no rows for the next. The clock, the application theme and the output folder outlive a
 * pass. Data loads asynchronously, so the tests wait for the view model, resolver or section to
 * report the expected rows before they grab or measure. The first test checks that data arrives
 * and images are written; the second also measures the empty-state label.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/presentation/desktop/payment_method_edit_sheet.h"
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"
#include "features/payment_method/presentation/desktop/payment_method_picker.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/payment_method/presentation/payment_method_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the payment-method page, its edit sheet, the picker and the
// stats section in the three languages and both themes, so that a person
// can look at them under the build folder.
TEST(PaymentMethodScreenshotTest, RendersThePagesInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/payment_method"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // With a start day of 25, this date puts the running alert cycle at 25 March to 24 April, so
    // the expense of 2 April counts towards the card's target.
    FakeClock clock{QDateTime(QDate(2025, 4, 10), QTime(9, 0))};
    Clock::install(&clock);
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        for (const bool dark : {false, true}) {
            // Destruction runs in reverse order of declaration: the widgets go first, then the
            // container they read from, then the database, and the language scope last.
            test::ScopedLanguage scoped(language);
            test::DatabaseTestEnv env;
            // The database opens asynchronously, so this wait has to come before openDatabase() is
            // dereferenced.
            test::awaitTask(ExpenseDatabase::instance().database());
            Database& db = *ExpenseDatabase::instance().openDatabase();
            // Korean and Japanese text and one overlong name put glyph coverage and the handling
            // of long lines into the same picture.
            const char* names[] = {"생활비 카드", "現金", "A very long card name that cannot fit on one line at all"};
            const char* types[] = {"card", "cash", "prepaid"};
            for (int i = 0; i < 3; ++i) {
                // The loop index becomes the id as text, which the expenses and the picker below
                // refer to. Just row 0 gets a target; the other two store null there.
                db.insert(QStringLiteral("payment_methods"),
                          Row{{"id", QString::number(i)}, {"name", QString::fromUtf8(names[i])}, {"type", types[i]},
                              {"alert_amount", i == 0 ? QVariant(50000) : QVariant()}, {"alert_start_day", 25},
                              {"sort_order", i}, {"created_at", "2025-01-01T00:00:00.000"}});
            }
            // 45000 against the target of 50000 draws the card at 90 percent, close to full but
            // not over.
            db.insert(QStringLiteral("expenses"), Row{{"store", "s"}, {"amount", 45000}, {"categoryId", "food"},
                                                      {"date", QDateTime(QDate(2025, 4, 2), QTime(9, 0)).toMSecsSinceEpoch()},
                                                      {"payment_method_id", "0"}});
            // This one belongs to the cash method, which has no target. The third method gets no
            // expense at all, which matters for the row count of the stats section.
            db.insert(QStringLiteral("expenses"), Row{{"store", "s"}, {"amount", 15000}, {"categoryId", "food"},
                                                      {"date", QDateTime(QDate(2025, 4, 3), QTime(9, 0)).toMSecsSinceEpoch()},
                                                      {"payment_method_id", "1"}});
            ProviderContainer container{{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode("KRW"))}};
            // The theme is set on the whole application, so it is applied before the pass builds
            // its widgets.
            AppTheme::apply(*qApp, dark);
            const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(code), dark ? "dark" : "light");
            // Pending events run first so that layout is settled before the grab. The assertion
            // sits in a lambda and returns just from it: a failed save marks the test as failed,
            // but the remaining views are still drawn.
            const auto save = [&](QWidget& widget, const QString& name) {
                QApplication::processEvents();
                ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix)));
            };

            PaymentMethodManagementScreen screen(container);
            screen.resize(960, 720);
            screen.show();
            // Reading with the screen's own scope key reaches the state the screen shows. While
            // that state is something other than PaymentMethodLoaded, get_if gives null and the
            // wait goes on.
            ASSERT_TRUE(test::processEventsUntil([&] {
                const auto* loaded = std::get_if<PaymentMethodLoaded>(
                    &container.read(paymentMethodViewModelProvider(screen.scopeKey()))->state());
                return loaded && loaded->items.size() == 3;
            }));
            save(screen, QStringLiteral("management"));

            // The sheet takes no container, so the entity is filled by hand with the values of row
            // 0.
            PaymentMethodEntity method;
            method.id = "0";
            method.name = QString::fromUtf8(names[0]);
            method.alertAmount = 50000;
            method.alertStartDay = 25;
            PaymentMethodEditSheet sheet(method, true, *CurrencyConfig::fromCode("KRW"));
            sheet.resize(460, 900);
            sheet.show();
            save(sheet, QStringLiteral("edit_sheet"));

            // The resolver is also loaded asynchronously; the dereference below needs hasValue()
            // to be true.
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return container.read(paymentMethodResolverProvider(screen.scopeKey())).hasValue(); }));
            const PaymentMethodResolver resolver = *container.read(paymentMethodResolverProvider(screen.scopeKey()));
            PaymentMethodPicker picker(resolver, QStringLiteral("1"));
            picker.show();
            save(picker, QStringLiteral("picker"));

            // The section is a child of a host that fills its own background. The stretch takes
            // the spare height and keeps the section at the top, and the host deletes layout and
            // section with itself.
            QWidget host;
            host.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&host);
            auto* section = new PaymentMethodStatsSection(container, QDateTime(QDate(2025, 4, 1), QTime(0, 0)),
                                                          QDateTime(QDate(2025, 4, 30), QTime(23, 59)), std::nullopt,
                                                          std::nullopt, &host);
            column->addWidget(section);
            column->addStretch(1);
            host.resize(480, 260);
            host.show();
            // Two rows and not three: within April just methods 0 and 1 have expenses.
            ASSERT_TRUE(test::processEventsUntil([&] { return section->rowTexts().size() == 2; }));
            save(host, QStringLiteral("stats_section"));
        }
    }
    // Theme and clock are process-wide, so they are put back for the tests that follow. The clock
    // is a local object and must not stay installed after this function.
    AppTheme::apply(*qApp, false);
    Clock::install(nullptr);
}

// The page without payment methods, wide and narrow: the explanation wraps
// and every one of its lines shows.
TEST(PaymentMethodScreenshotTest, TheEmptyStateTextWrapsAndFitsInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/payment_method"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        for (const bool dark : {false, true}) {
            test::ScopedLanguage scoped(language);
            test::DatabaseTestEnv env;
            test::awaitTask(ExpenseDatabase::instance().database());
            ProviderContainer container{{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode("KRW"))}};
            AppTheme::apply(*qApp, dark);
            PaymentMethodManagementScreen screen(container);
            screen.show();
            // An empty list counts only inside PaymentMethodLoaded, which keeps a page that is
            // still loading from passing as the empty state.
            ASSERT_TRUE(test::processEventsUntil([&] {
                const auto* loaded = std::get_if<PaymentMethodLoaded>(
                    &container.read(paymentMethodViewModelProvider(screen.scopeKey()))->state());
                return loaded && loaded->items.isEmpty();
            }));
            // The same screen is resized in place, so the second, narrower width also shows that
            // the label wraps again after a resize.
            for (const int width : {960, 420}) {
                screen.resize(width, 720);
                QApplication::processEvents();
                const QString file = QStringLiteral("%1/empty_%2_%3_%4.png")
                                         .arg(folder)
                                         .arg(width)
                                         .arg(QString::fromLatin1(code), dark ? QStringLiteral("dark") : QStringLiteral("light"));
                ASSERT_TRUE(screen.grab().toImage().save(file)) << file.toStdString();
                auto* body = screen.findChild<QLabel*>(QStringLiteral("payment_method_empty_body"));
                ASSERT_TRUE(body && body->isVisible()) << file.toStdString();
                // heightForWidth() is the height the wrapped text needs at the label's present
                // width; a smaller label would cut off its last lines.
                EXPECT_GE(body->height(), body->heightForWidth(body->width())) << file.toStdString();
                // The label stays within 420 pixels even in the 960 pixel window, and its left
                // edge, mapped to the screen, may not fall outside the narrow one.
                EXPECT_LE(body->width(), 420) << file.toStdString();
                EXPECT_GE(body->mapTo(&screen, QPoint(0, 0)).x(), 0) << file.toStdString();
            }
        }
    }
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
