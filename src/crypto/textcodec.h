#pragma once

#include <QString>

// The stored form of a protected note's text: the UTF-8 text, zero bytes, a marker byte and a
// check byte, enciphered with the password as key and written as Base64. The key is the first
// password.size() bytes of the password's UTF-8 form, so it holds at most 16 UTF-16 code units.

// The stored string, or an empty string when the password cannot form a key; a sealed text is
// never empty, so the empty result alone tells the failure.
QString encryptText(const QString& text, const QString& password);

// The text, or an empty string when the stored string does not open with this password.
QString decryptText(const QString& stored, const QString& password);
