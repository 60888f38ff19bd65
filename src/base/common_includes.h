// Included first in every unit of the project (a forced include): the Qt and
// standard headers that nearly every file uses. It is not precompiled: a unity
// batch parses it once, and a precompiled header would key the compiler cache
// to one build folder. Heavy third-party headers (JSON, QCoro) stay out so
// that a file pays for them only where it uses them.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>
