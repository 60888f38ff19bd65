/*
 * Reduces each version text to three numbers and compares them as numbers, so 1.10.0 is above
 * 1.9.0 and a pre-release equals its release.
 */
#include "features/app_update/domain/version_comparator.h"

#include <QStringList>

namespace quillet {

std::array<int, 3> VersionComparator::parse(const QString& version) {
    QString core = version.trimmed();
    core = core.section(QLatin1Char('+'), 0, 0);
    core = core.section(QLatin1Char('-'), 0, 0).trimmed();
    const QStringList parts = core.split(QLatin1Char('.'));
    std::array<int, 3> numbers{0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int number = parts.at(i).toInt(&ok);
        numbers[i] = ok ? number : 0;
    }
    return numbers;
}

bool VersionComparator::isBelow(const QString& a, const QString& b) {
    const std::array<int, 3> left = parse(a);
    const std::array<int, 3> right = parse(b);
    for (int i = 0; i < 3; ++i) {
        // The first difference decides: 1.9.5 against 1.10.0 ends at 9 < 10, without looking at
        // the 5.
        if (left[i] != right[i]) return left[i] < right[i];
    }
    return false;
}

}  // namespace quillet
