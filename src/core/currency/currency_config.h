#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

namespace quillet {

// One bracket of monthly income offered by the budget calculator. The label is
// fixed per currency, not per interface language.
struct IncomeRange {
    qint64 minIncome = 0;
    qint64 maxIncome = 0;
    QString label;
    qint64 typicalIncome = 0;  // the amount that stands for the bracket when picked

    bool operator==(const IncomeRange&) const = default;
};

// The user's currency: how amounts are written, which locale and date
// patterns screens use, and the language the AI service answers in. Exactly
// three implementations exist, each a stateless constant, so two
// configurations are equal when they are of the same class (same code).
class CurrencyConfig {
public:
    virtual ~CurrencyConfig() = default;

    virtual QString code() const = 0;  // ISO 4217; the stored form of the choice
    virtual QString symbol() const = 0;
    virtual bool symbolIsPrefix() const = 0;
    virtual QString locale() const = 0;  // "ko_KR", "ja_JP" or "en_US"
    virtual QString geminiLocale() const = 0;
    virtual QString monthYearPattern() const = 0;
    virtual QString dateWithDayPattern() const = 0;
    virtual const std::vector<IncomeRange>& incomeRanges() const = 0;

    QLocale qLocale() const { return QLocale(locale()); }

    // A month heading ("2025년 3월", "2025年3月", "March 2025") and a day with
    // its weekday ("3월 5일 (수)", "3月5日(水)", "Mar 5 (Wed)"), each from the
    // whole pattern applied in this currency's locale.
    QString formatMonthYear(const QDate& date) const;
    QString formatDateWithDay(const QDate& date) const;

    bool operator==(const CurrencyConfig& other) const { return code() == other.code(); }

    // KRW, JPY, USD: the search order of fromCode and isPrefixSymbol; the
    // first entry is the fallback.
    static const std::vector<std::shared_ptr<const CurrencyConfig>>& all();

    // The configuration whose code equals `code` exactly (case matters);
    // KRW when none does.
    static std::shared_ptr<const CurrencyConfig> fromCode(const QString& code);

    // True for a symbol written before the number; of ours only "$".
    static bool isPrefixSymbol(const QString& symbol);

    // Joins an already formatted number and a symbol without a space, the
    // symbol first when it is a prefix symbol: "$1,500", "1,500원". For rows
    // that hold their symbol as text.
    static QString attachSymbol(const QString& formattedNumber, const QString& symbol);
};

class KrwConfig final : public CurrencyConfig {
public:
    QString code() const override { return QStringLiteral("KRW"); }
    QString symbol() const override { return QStringLiteral("원"); }
    bool symbolIsPrefix() const override { return false; }
    QString locale() const override { return QStringLiteral("ko_KR"); }
    QString geminiLocale() const override { return QStringLiteral("ko"); }
    QString monthYearPattern() const override { return QStringLiteral("yyyy년 M월"); }
    QString dateWithDayPattern() const override { return QStringLiteral("M월 d일 (E)"); }
    const std::vector<IncomeRange>& incomeRanges() const override;
};

class JpyConfig final : public CurrencyConfig {
public:
    QString code() const override { return QStringLiteral("JPY"); }
    QString symbol() const override { return QStringLiteral("円"); }
    bool symbolIsPrefix() const override { return false; }
    QString locale() const override { return QStringLiteral("ja_JP"); }
    QString geminiLocale() const override { return QStringLiteral("ja"); }
    QString monthYearPattern() const override { return QStringLiteral("yyyy年M月"); }
    QString dateWithDayPattern() const override { return QStringLiteral("M月d日(E)"); }
    const std::vector<IncomeRange>& incomeRanges() const override;
};

class UsdConfig final : public CurrencyConfig {
public:
    QString code() const override { return QStringLiteral("USD"); }
    QString symbol() const override { return QStringLiteral("$"); }
    bool symbolIsPrefix() const override { return true; }
    QString locale() const override { return QStringLiteral("en_US"); }
    QString geminiLocale() const override { return QStringLiteral("en"); }
    QString monthYearPattern() const override { return QStringLiteral("MMMM yyyy"); }
    QString dateWithDayPattern() const override { return QStringLiteral("MMM d (E)"); }
    const std::vector<IncomeRange>& incomeRanges() const override;
};

}  // namespace quillet
