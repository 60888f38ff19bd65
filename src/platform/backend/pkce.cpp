/*
 * Draws a random verifier and derives its challenge as unpadded base64url of the SHA-256 digest.
 */
#include "platform/backend/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace quillet {

QString secureRandomToken(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    // The terminating zero is not part of the alphabet: 67 bytes less one leaves 66 characters, so
    // bounded() yields indexes 0 to 65.
    constexpr int alphabetSize = sizeof(alphabet) - 1;
    QString token;
    token.reserve(length);
    auto* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i) token += QLatin1Char(alphabet[random->bounded(alphabetSize)]);
    return token;
}

QString PkcePair::challengeOf(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    // The 32-byte digest gives 43 characters once the '=' is dropped.
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

PkcePair PkcePair::generate() {
    PkcePair pair;
    pair.verifier = secureRandomToken(64);
    pair.challenge = challengeOf(pair.verifier);
    return pair;
}

}  // namespace quillet
