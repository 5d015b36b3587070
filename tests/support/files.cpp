#include "tests/support/files.h"

#include <filesystem>

#include "ruze-base/strings.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"
#include "tests/support/expect.h"

namespace ruze::test {
namespace {

std::string create_unique_folder() {
  for (;;) {
    const std::string name = fmt::format("duvoro-test-{}", platform::current_file_time());
    std::string path = platform::join_path(platform::temp_folder(), name);
    const Result<> created = platform::create_dir(path);
    if (created) return path;
    if (created.error().os_code() != platform::os_code::AlreadyExists) ok(created);
  }
}

}  // namespace

TempDir::TempDir() : native_(create_unique_folder()), path_(platform::program_path(native_)) {}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(std::u8string(native_.begin(), native_.end()), ignored);
}

std::string TempDir::operator/(std::string_view relative) const {
  return platform::join_path(path_, relative);
}

std::string TempDir::write(std::string_view relative, std::string_view content) const {
  std::string path = *this / relative;
  ok(platform::create_dirs(platform::parent_path(path)));
  ok(platform::write_file(path, content));
  return path;
}

std::string TempDir::read(std::string_view relative) const {
  return ok(platform::read_file(*this / relative));
}

bool TempDir::has(std::string_view relative) const { return platform::exists(*this / relative); }

std::string source_path(std::string_view relative) {
  // ./dev says where the checkout is; a test started by hand runs in its top folder.
  std::string path = platform::environment_variable("DUVORO_SOURCE").value_or(".");
  for (const std::string_view name : split(relative, '/')) path = platform::join_path(path, name);
  return path;
}

std::string this_program() {
  const std::string path = ok(platform::current_executable());
  // Wine leaves out the start of the path of a program that lies on none of its drives.
  return path.starts_with(R"(unix\)") ? R"(\\?\)" + path : path;
}

}  // namespace ruze::test
