// Real files for tests: a folder of a test's own, and the files of the checkout.
#pragma once

#include <string>
#include <string_view>

namespace ruze::test {

// A new folder, removed with its content at the end. Its paths are Windows paths on both systems,
// and relative ones are written with backslashes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const;
  // The folder as the system's own tools know it.
  const std::string& native() const { return native_; }

  // Writes a file, creating the folders above it, and returns its path.
  std::string write(std::string_view relative, std::string_view content = "") const;
  std::string read(std::string_view relative) const;
  bool has(std::string_view relative) const;

 private:
  std::string native_;
  std::string path_;
};

// The running test program, for starting a second process of it.
std::string this_program();

// The path of a file in the checkout, given with slashes: "ruze-content/tests/fixtures/a.pdf".
std::string source_path(std::string_view relative);

}  // namespace ruze::test
