// The shared library's binary interface: exactly the declared exports, with C
// names, each resolvable.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/test_data.h"

namespace {

const std::set<std::string> kExports = {
    "OvInitialize",          "OvFinalize",           "OvCreateContext",
    "OvDestroyContext",      "OvGetDactyraVersion",  "OvExtractEx",
    "OvExtract",             "OvConvertTemplate",    "OvVerify",
    "OvIdentifyPrepare",     "OvIdentify",           "OvSetIdentifyParameters",
    "OvSetVerifyParameters", "OvGetIdentifyParameters", "OvGetVerifyParameters",
    "OvStartEnroll",         "OvEnroll",             "OvEncodeBase64",
    "OvDecodeBase64",        "OvIsBase64Encoding",   "OvCapInitialize",
    "OvCapFinalize",         "OvCapAddPlugin",       "OvCapStartCapture",
    "OvCapStopCapture",      "OvCapLoadImageFromFile", "OvCapRawImageToHandle",
    "OvCapSaveRawImageToFile", "OvBiometricDisplay", "OvBiometricDisplayRaw",
    "OvSetBiometricDisplayColors",
};

// Reads the library's dynamic symbol table through nm, whose lines hold an address, a type letter
// and a name. If nm cannot be started the set stays empty, and the comparison with kExports fails.
std::set<std::string> dynamicSymbols() {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only '") + DACTYRA_SHARED_LIBRARY + "'";
  FILE* nm = popen(command.c_str(), "r");
  if (!nm) return names;
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line with fewer than three fields is not a defined symbol and is passed over.
    if (fields >> address >> type >> name) names.insert(name);
  }
  // pclose returns the command's exit status, so a missing tool or library is reported together
  // with the command.
  EXPECT_EQ(pclose(nm), 0) << command;
  return names;
}

TEST(Abi, TheLibraryExportsExactlyTheInterface) {
  // A set silently merges duplicates, so the count catches a name entered twice.
  ASSERT_EQ(kExports.size(), 31u);
  const std::set<std::string> symbols = dynamicSymbols();
  EXPECT_EQ(symbols, kExports);
  // C++ names mangled under the Itanium ABI begin with _Z.
  for (const std::string& name : symbols) EXPECT_NE(name.rfind("_Z", 0), 0u) << "C++ name " << name;
}

TEST(Abi, TheHeaderDeclaresExactlyTheInterface) {
  std::ifstream header(dactyra::test::sourceFile("include/dactyra.h"));
  ASSERT_TRUE(header) << "include/dactyra.h";
  std::stringstream text;
  text << header.rdbuf();
  const std::string source = text.str();
  // The whitespace classes also match line breaks, so a declaration may be split over lines. A
  // function with another return type is not matched and would be missing from the declared set.
  const std::regex declaration(R"(DACTYRA_API\s+(?:unsigned\s+char|int)\s+(Ov\w+)\s*\()");
  std::set<std::string> declared;
  for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
    declared.insert((*it)[1]);
  }
  EXPECT_EQ(declared, kExports);
}

TEST(Abi, EveryExportResolves) {
  // RTLD_NOW resolves the library's own undefined symbols here, so a missing dependency fails the
  // load and not a later call.
  void* library = dlopen(DACTYRA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string& name : kExports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  using Version = int (*)(char*, char*);
  auto version = reinterpret_cast<Version>(dlsym(library, "OvGetDactyraVersion"));
  char major = 0, minor = 0;
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(&major, &minor), 0);
  EXPECT_EQ(major, DACTYRA_VERSION_MAJOR);
  EXPECT_EQ(minor, DACTYRA_VERSION_MINOR);
  // The version pointer leads into the library, so it must not be called after this.
  dlclose(library);
}

}  // namespace
