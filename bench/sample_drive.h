// A made-up drive for the measurements, the same on every run: names like those on a real one,
// some 20 bytes long, reported folder by folder and in no order.
#pragma once

#include <fmt/core.h>

#include <random>
#include <string>
#include <vector>

#include "ruze-base/ascii.h"
#include "ruze-core/index/volume_builder.h"

namespace ruze::bench {

// Builds a repeatable volume of made-up folders and files. The constructor fills a pool of 20,000
// words from random syllables, and scan() then walks a growing list of folders, giving each its
// children and queueing new subfolders for a later turn, so a parent is pushed before its
// children. Every choice draws from the one generator, seeded alike in each object. An added,
// removed or moved draw therefore changes what follows it, and a second scan() on the same object
// gives another drive.
class SampleDrive {
 public:
  SampleDrive() {
    for (int word = 0; word < 20'000; ++word) {
      words_.emplace_back();
      for (size_t left = 2 + below(3); left > 0; --left) words_.back() += pick(SYLLABLES);
    }
  }

  // About one entry in ten is a folder. A few folders hold most of the files.
  core::VolumeBuilder scan(size_t entries) {
    // Entries are pushed until size() + 1 reaches `entries`, so 0 or 1 pushes nothing.
    core::VolumeBuilder builder("C:", core::VolumeKind::Ntfs);
    std::vector<uint64_t> folders{core::ROOT_KEY};
    uint64_t key = FIRST_KEY;
    for (size_t listed = 0; builder.size() + 1 < entries; ++listed) {
      // Once the list is used up, its last folder is taken again, so a run of folders without
      // subfolders can't end the scan early.
      const uint64_t folder = folders[std::min(listed, folders.size() - 1)];
      // The first 100 folders have 1 to 12 subfolders each, which keeps the tree from dying out;
      // later about one in three has some, and from 5000 on at most 6.
      size_t subfolders = listed < 100 || below(3) == 0 ? 1 + below(listed < 5000 ? 12 : 6) : 0;
      size_t files = below(200) == 0 ? below(1500) : below(18);
      for (; subfolders + files > 0 && builder.size() + 1 < entries; ++key) {
        // Drawing from what is left mixes folders and files yet uses up both counts exactly: with
        // 2 subfolders and 6 files left, a draw of 0 or 1 out of 8 makes a folder. A count at zero
        // can't be drawn, so neither wraps.
        const bool is_dir = below(subfolders + files) < subfolders;
        --(is_dir ? subfolders : files);
        builder.push(key, folder, is_dir ? folder_name() : file_name(), meta(is_dir));
        if (is_dir) folders.push_back(key);
      }
    }
    return builder;
  }

  // Keys rise by one with each push: the first entry has key 16, the tenth 25.
  static constexpr uint64_t FIRST_KEY = 16;

 private:
  static constexpr const char* SYLLABLES[] = {
      "re", "con", "sta", "in",  "de", "pro", "ma", "ter", "lo", "ex", "sys", "win", "ca", "se",
      "ti", "com", "al",  "ver", "ne", "por", "di", "fi",  "mo", "un", "ba",  "gra", "hu", "es"};
  // Repeats are weights: "js" comes up 3 times in 26.
  static constexpr const char* EXTENSIONS[] = {
      "dll",  "dll", "js",  "js",   "js",  "json", "png", "png",     "jpg",
      "txt",  "h",   "cpp", "py",   "xml", "mui",  "exe", "html",    "pdf",
      "docx", "svg", "ts",  "xlsx", "md",  "mp3",  "log", "manifest"};
  static constexpr const char* COMMON_FILES[] = {"index.js", "package.json", "README.md",
                                                 "LICENSE",  "__init__.py",  "desktop.ini",
                                                 "Makefile", "Thumbs.db"};
  static constexpr const char* COMMON_FOLDERS[] = {"src",          "lib",   "bin",
                                                   "node_modules", "en-US", "test"};

  // From 0 to limit - 1; the limit must not be 0. A plain remainder gives the same numbers with
  // any standard library, which its distributions don't promise.
  size_t below(size_t limit) { return random_() % limit; }
  template <size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[below(N)];
  }

  // Some words are far more common than others.
  std::string word() {
    // Each draw limits the next, which favours the front of the pool: draws of 9,999 and then 99
    // leave only the first 100 words to choose from. Adding 1 keeps the limits above zero.
    std::string text = words_[below(1 + below(1 + below(words_.size())))];
    if (below(4) == 0) text[0] = ascii::to_upper(text[0]);
    return text;
  }

  std::string folder_name() { return below(4) == 0 ? pick(COMMON_FOLDERS) : word() + ' ' + word(); }

  std::string file_name() {
    // The bounds below add up, out of 100: 8 common names, 6 pictures, 10 hexadecimal names, and
    // so on, with 15 left for the last line.
    const size_t style = below(100);
    const std::string extension = pick(EXTENSIONS);
    if (style < 8) return pick(COMMON_FILES);
    if (style < 14) return fmt::format("IMG_{:04}.JPG", below(10'000));
    if (style < 24) return fmt::format("{:016x}{:016x}", random_(), random_());
    if (style < 26) return fmt::format("Sąskaita {} Nr. {}.{}", word(), below(500), extension);
    if (style < 27)
      return fmt::format("Report {}-{:02}.{}", 2000 + below(26), below(13), extension);
    if (style < 50) return fmt::format("{}_{}_{}.{}", word(), word(), below(1000), extension);
    if (style < 85) return fmt::format("{}-{}.{}", word(), word(), extension);
    return word() + '.' + extension;
  }

  core::EntryMeta meta(bool is_dir) {
    constexpr int64_t IN_2015 = 130'650'000'000'000'000, TEN_YEARS = 3'150'000'000'000'000;
    // The exponent is drawn first, so small files are as usual as large ones: 10 gives a size up
    // to 1023, and 27, the highest, just under 128 MiB.
    return {is_dir ? 0 : below(size_t{1} << below(28)), IN_2015 + int64_t(below(TEN_YEARS)),
            IN_2015 + int64_t(below(TEN_YEARS)), below(50) == 0 ? core::Entry::HIDDEN : 0u, is_dir};
  }

  std::mt19937_64 random_{1};
  std::vector<std::string> words_;
};

}  // namespace ruze::bench
