// duvoro-extract FILE: prints a document's text as the content index would get it, or the error.
// Test equipment, never shipped.
#include <cstdio>

#include "ruze-base/panic.h"
#include "ruze-content/extract.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/memory.h"
#include "ruze-platform/process.h"

namespace {

int exit_with(int code, const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  return code;
}

int run(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return exit_with(2, "usage: duvoro-extract FILE");
  const auto text = ruze::content::office::extract_text(arguments[1], ruze::StopFlag());
  if (!text) return exit_with(1, text.error().full());
  ruze::platform::write_standard_output(*text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program sets it, so that the extraction measurement times what a user gets.
  ruze::platform::give_large_blocks_back();
  const auto run_main = [&] { return run(ruze::platform::process_arguments(argc, argv)); };
  return ruze::catch_panic("main", run_main).value_or(1);
}
