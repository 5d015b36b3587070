// Random changes to a real tree of files, with so few names that they are reused all the time.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace ruze::fs::test {

class Churn {
 public:
  using Path = std::filesystem::path;

  Churn(Path root, unsigned seed) : root_(std::move(root)), random_(seed) {}

  unsigned roll(unsigned sides) { return random_() % sides; }

  // A file or a folder below the root; empty when there is none.
  Path existing() {
    const std::vector<Path> all = below_root([](const auto& /*entry*/) { return true; });
    return all.empty() ? Path() : all[roll(all.size())];
  }

  // A place that is free and not inside `moved`; empty when the dice found none.
  Path vacant(const Path& moved = {}) {
    std::vector<Path> folders = below_root([](const auto& entry) { return entry.is_directory(); });
    folders.push_back(root_);
    const Path path = folders[roll(folders.size())] / std::string(1, 'a' + roll(5));
    const bool is_inside = !moved.empty() && path.native().starts_with(moved.native() + '/');
    return is_inside || exists(path) ? Path() : path;
  }

  void append(const Path& file) {
    std::ofstream(file, std::ios::app) << std::string(roll(900), 'x');
  }

 private:
  std::vector<Path> below_root(auto wanted) const {
    std::vector<Path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (wanted(entry)) paths.push_back(entry);
    }
    std::ranges::sort(paths);
    return paths;
  }

  Path root_;
  std::mt19937 random_;
};

}  // namespace ruze::fs::test
