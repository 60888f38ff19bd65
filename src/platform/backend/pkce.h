#pragma once

#include <QByteArray>
#include <QString>

namespace quillet {

// A proof key for one sign-in attempt: the verifier stays with the client,
// only its S256 challenge travels in the authorize address.
struct PkcePair {
    QString verifier;
    QString challenge;

    static PkcePair generate();
    static QString challengeOf(const QString& verifier);
};

// Random text of the given length for secrets (verifiers, tokens), drawn from
// the operating system's secure random source.
QString secureRandomToken(int length);

}  // namespace quillet
