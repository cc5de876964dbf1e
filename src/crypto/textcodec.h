#pragma once

#include <QString>

#include <cstdint>

// The stored forms of a protected note's text.
//
// The current form:
//     $kb2$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<sealed>
// The key (32 bytes) is Argon2id of the password's UTF-8 bytes over the salt (16 bytes, fresh
// for every sealing) at the cost the header names. <sealed> holds the nonce (24 bytes, fresh),
// a key check (8 bytes), XChaCha20-Poly1305 of the UTF-8 text with the header up to and
// including the '$' before <sealed> as associated data, and a digest (8 bytes) of everything
// before it. Salt and sealed are Base64 without padding. The key check tells a wrong password
// from a text that was changed on purpose; the digest, which needs no password, tells any
// accidental damage, of the salt and the parameters as well, from a wrong password.
//
// The old form: the UTF-8 text, zero bytes, a marker byte and a check byte, enciphered with the
// password as key (AES-128, no salt, no chaining) and written as Base64. The key is the first
// password.size() bytes of the password's UTF-8 form, so it holds at most 16 UTF-16 code units.

enum class OpenStatus { Opened, WrongPassword, Damaged };

struct OpenedText {
    OpenStatus status = OpenStatus::Damaged;
    QString text;
};

// What deriving one key costs: Argon2id's memory in KiB and its passes.
struct KeyCost {
    std::uint32_t memoryKiB = 0;
    std::uint32_t passes = 0;
};

// The cost of every new sealing: one opening takes some 50 ms on a desktop of today (more on
// older machines), which is why the editor derives a key only once a password is given, and
// off the GUI thread.
inline constexpr KeyCost sealingCost{47104, 2};
// The cost a stored string must name to be opened. Below the floor the text would give way to a
// guessing attack too easily; above the ceiling a hostile file could make every password tried
// on it ask for gigabytes of memory. Both are Damaged.
inline constexpr KeyCost leastCost{19456, 2};
inline constexpr KeyCost greatestCost{262144, 8};

// The current form, or an empty string when the password is empty or the key cannot be made.
QString sealText(const QString& text, const QString& password);
// Either form. An empty password opens no text of the current form.
OpenedText openText(const QString& stored, const QString& password);
// Whether the stored string claims the current form (it may still be damaged).
bool isCurrentForm(const QString& stored);

// The same at another cost and between other bounds, for the fuzz target, whose inputs must not
// each pay for a full derivation; least is never below what the derivation itself accepts.
QString sealText(const QString& text, const QString& password, KeyCost cost);
OpenedText openText(const QString& stored, const QString& password, KeyCost least,
                    KeyCost greatest);

// The old form. The stored string, or an empty string when the password cannot form a key; a
// sealed text is never empty, so the empty result alone tells the failure.
QString encryptText(const QString& text, const QString& password);

// The text, or an empty string when the stored string does not open with this password.
QString decryptText(const QString& stored, const QString& password);
