#pragma once

// Reads a template buffer in any stored format (the first serialiser that
// recognises it wins) and writes it again with the given serialiser id.
// *size holds the capacity on entry and the bytes written on success.
// Returns 0, -208 when no serialiser recognises the source, -114 when the
// capacity is below the size the writer needs, or -113 when the target format
// cannot hold the template faithfully (the destination is then untouched).
int convertTemplateBuffer(const unsigned char* source, unsigned char* destination, int* size,
                          int serializerId);
