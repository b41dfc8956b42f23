#pragma once
// Writing a file so that a failure never costs what was there: the bytes go
// to a new file in the same folder, which replaces the old one by a rename
// only once it is completely written and flushed to the disk.
#include <sys/types.h>

#include <cstddef>
#include <string>

// Replaces the contents of the file. A name that is a symbolic link to a
// regular file replaces that file and keeps the link; an existing file keeps
// its permission bits. A device or a pipe is written in place (there is no
// file to lose), a folder is refused. False when anything fails: the old
// file, if any, is then as it was, and no temporary file is left.
bool replace_file_contents(const char* fileName, const void* bytes, size_t size);

// Creates a new file for writing with the given permission bits (less the
// umask); -1 when the name exists in any form, a symbolic link included,
// which is never followed.
int create_new_file(const std::string& path, mode_t mode);
