#pragma once

#include <QString>
#include <QVariant>

// The stored form of an operator's password: a salted one-way hash that fits the text field PWD.
QString hashPassword(const QString &password);
bool isHashedPassword(const QString &stored);
// The hash to write into PWD; throws an engine error when none can be made, so that a password is never stored
// unprotected.
QString storedPassword(const QString &password);
// True when typed matches the stored PWD: the hash form is verified, an older plain value must be equal
// letter for letter, and a Null or empty stored value never matches.
bool checkPassword(const QVariant &stored, const QString &typed);
