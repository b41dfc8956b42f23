#pragma once

// The base64 text form of template buffers (RFC 4648 standard alphabet, "="
// padding, no line breaks). Output is never terminated. *size holds the
// capacity of the output on entry and the number of characters or bytes
// written on success; on failure the output and *size are left as they were.
// All return public result codes: 0; -5 for a null pointer or a negative
// length; -114 when the output does not fit (or would exceed INT_MAX).

int encodeBase64(const unsigned char* data, int length, char* text, int* size);

// Decodes the text up to its first NUL, "=" or character outside the
// alphabet; whatever follows that point is ignored, so malformed text decodes
// to its valid prefix. A final group of 2 or 3 characters gives 1 or 2 bytes.
int decodeBase64(const char* text, int length, unsigned char* data, int* size);

// True when length is a multiple of 4 and every character is of the alphabet
// or "=" (accepted anywhere). Says nothing about what the text decodes to.
bool isBase64Encoding(const char* text, int length);

// True for an ASCII letter or digit, "+" or "/".
bool isBase64Char(char c);
