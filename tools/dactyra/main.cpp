// dactyra: fingerprint templates, comparisons and accuracy runs from the
// command line, on the Dactyra library.
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "Errors.h"
#include "dactyra.h"

namespace {

// Picks a command by the first argument, hands it the remaining ones and returns its exit code.
// Help and version requests are answered before the command table is searched. Commands report
// trouble by throwing, and main turns each kind of exception into a message on stderr and an exit
// code.
const char* kUsage =
    "usage: dactyra COMMAND [ARGS] [--help]\n"
    "       dactyra --version\n"
    "\n"
    "commands:\n"
    "  extract IMAGE...        templates and quality classes from images\n"
    "  convert TEMPLATE        a template in another format\n"
    "  info TEMPLATE           format, size, minutiae and edges of a template\n"
    "  verify A B              compare two fingerprints (images or templates)\n"
    "  identify PROBE GALLERY  rank a gallery against a probe\n"
    "  enrol IMAGE... -o FILE  one template fused from 3 to 20 captures of a finger\n"
    "  eval DIR                accuracy and speed on a folder of F_I images\n"
    "                          (--enrol K: of templates fused from K captures)\n"
    "  draw IMAGE [TEMPLATE]   a picture of the minutiae, or of a match (--match A B)\n"
    "\n"
    "Exit codes: 0 success or match, 1 no match, 2 usage error, 3 unreadable input\n"
    "or unwritable output.\n";

using Command = int (*)(const std::vector<std::string>&);

}  // namespace

int main(int argc, char** argv) {
  // A new command needs an entry here and a line in kUsage, as neither is derived from the other.
  const std::map<std::string, Command> commands = {
      {"extract", run_extract}, {"convert", run_convert}, {"info", run_info},
      {"verify", run_verify},   {"identify", run_identify}, {"enrol", run_enrol},
      {"eval", run_eval},       {"draw", run_draw}};
  if (argc < 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    std::cout << kUsage;
    return kExitOk;
  }
  if (first == "--version") {
    // The version numbers arrive as char; without the casts below they would print as characters,
    // not digits.
    char major = 0, minor = 0;
    OvGetDactyraVersion(&major, &minor);
    std::cout << "dactyra " << static_cast<int>(major) << "." << static_cast<int>(minor) << "\n";
    return kExitOk;
  }
  // A write beyond the file-size limit then fails with an error the tool
  // reports, instead of ending the process with a half-written file.
  std::signal(SIGXFSZ, SIG_IGN);
  const auto command = commands.find(first);
  if (command == commands.end()) {
    std::cerr << "dactyra: unknown command '" << first << "'\n" << kUsage;
    return kExitUsage;
  }
  // Handlers are tried in order, so std::exception has to stay last. It also catches failures such
  // as std::bad_alloc, which then share the exit code of unreadable input.
  try {
    // argc is at least 2 here, so with no further words the range is empty and the command gets an
    // empty vector.
    return command->second(std::vector<std::string>(argv + 2, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "dactyra " << first << ": " << e.what() << " (see dactyra " << first << " --help)\n";
    return kExitUsage;
  } catch (const FileError& e) {
    std::cerr << "dactyra: " << e.what() << "\n";
    return kExitUnreadable;
  } catch (const std::exception& e) {
    std::cerr << "dactyra: " << e.what() << "\n";
    return kExitUnreadable;
  }
}
