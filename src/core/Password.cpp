/*
 * Hashes operator passwords with libsodium and checks typed ones against the stored text.
 * hashPassword signals failure with an empty string, which storedPassword turns into an engine
 * error; checkPassword chooses between verifying and plain comparison by the prefix of the stored
 * text.
 */
#include "Password.h"

#include "engine/EngineError.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // The static runs sodium_init once; it returns 1 when already initialised, hence the test for
    // >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so equal passwords give different texts and must be verified,
    // not compared. Salt and cost limits travel inside the text.
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE / 4)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

QString storedPassword(const QString &password)
{
    const QString stored = hashPassword(password);
    if (stored.isEmpty())
        engine::raise(engine::ErrGeneral, QStringLiteral("口令不能加密。"));
    return stored;
}

bool isHashedPassword(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool checkPassword(const QVariant &stored, const QString &typed)
{
    if (stored.isNull() || !stored.isValid())
        return false;
    const QString s = stored.toString();
    // An empty stored value holds no password, so no typed text opens it.
    if (s.isEmpty())
        return false;
    if (isHashedPassword(s)) {
        if (!sodiumReady())
            return false;
        const QByteArray h = s.toLatin1();
        const QByteArray pw = typed.toUtf8();
        return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size()))
            == 0;
    }
    return s == typed;
}
