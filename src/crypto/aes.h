#pragma once

#include <cstddef>
#include <cstdint>

// AES-128 in ECB mode: every 16-byte block of in is enciphered (or deciphered) on its own into
// the same offset of out; in and out may be the same buffer. A key shorter than 16 bytes is
// padded with zero bytes. Returns 0, or -1 after a message on standard output when a pointer is
// null, keyLen is over 16 or len is not a multiple of 16.
int aesEncrypt(const std::uint8_t* key, std::size_t keyLen, const std::uint8_t* in,
               std::uint8_t* out, std::size_t len);
int aesDecrypt(const std::uint8_t* key, std::size_t keyLen, const std::uint8_t* in,
               std::uint8_t* out, std::size_t len);

// Overwrites a buffer that held a secret with zero bytes, in a way the compiler keeps.
void wipeBytes(void* data, std::size_t size);
