// What a swap asks of the disk. Tests replace it to make any one step fail, or to show a junction
// or a running program where the system under test cannot. Errors are the system's own. Any thread.
//
// Whoever may write to the updater's folder may be less trusted than the updater, which may be an
// administrator's: nothing there is followed, and what is checked is what moves.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-platform/directory.h"

namespace ruze::app::updater {

// A file held from its check to its move. On Windows nobody else may change, rename or delete it
// meanwhile; on Linux, where nothing can forbid that, a move finds another file in its place and
// fails. One thread at a time.
class HeldFile {
 public:
  virtual ~HeldFile() = default;

  // Its first `max_size` bytes.
  virtual Result<std::string> read(size_t max_size) const = 0;
  // The number of its names: more than one means that a hard link leads to it.
  virtual uint32_t link_count() const = 0;
  // Renames this very file, replacing a file that stands at `to`.
  virtual Result<> move_to(std::string_view to) = 0;
};

class SwapFiles {
 public:
  virtual ~SwapFiles() = default;

  // Of a link or a junction itself, never of what it leads to.
  virtual Result<platform::FileInfo> info(std::string_view path) const;
  virtual Result<std::vector<platform::DirEntry>> list(std::string_view folder) const;
  // The first `max_size` bytes.
  virtual Result<std::string> read(std::string_view path, size_t max_size) const;
  // A regular file; a link is refused, not followed.
  virtual Result<std::unique_ptr<HeldFile>> hold(std::string_view path) const;
  // Makes the file anew, so that no link that stood there is followed, and returns once `content`
  // is on the disk. An executable one may be started as a program.
  enum class Kind { Data, Executable };
  virtual Result<> write(std::string_view path, std::string_view content,
                         Kind kind = Kind::Data) const;
  // Makes `to` anew as a second name of the file `from` where the file system has them, or else as
  // a copy with its attributes (its mode on Linux): either way the file as it was, able to start.
  virtual Result<> keep(std::string_view from, std::string_view to) const;
  // Makes `to` anew as a copy of `from`, with its attributes.
  virtual Result<> copy(std::string_view from, std::string_view to) const;
  virtual Result<> create_dirs(std::string_view path) const;
  // Replaces a file that stands at `to`.
  virtual Result<> rename(std::string_view from, std::string_view to) const;
  virtual Result<> remove_file(std::string_view path) const;
  // Only an empty folder.
  virtual Result<> remove_dir(std::string_view path) const;
};

const SwapFiles& real_swap_files();

}  // namespace ruze::app::updater
