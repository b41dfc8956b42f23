#pragma once
#include <string>

// Where the library itself lives, found from the address of its own code (the
// counterpart of a module handle recorded by a library entry point).

// Base address of the loaded module that holds the library's code.
const void* getModuleInstance();

// Absolute path of that module's file, or empty when it cannot be found.
std::string libraryPath();

// The folder of that file without a trailing "/", or empty.
std::string libraryFolder();
