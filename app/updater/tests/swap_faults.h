// Layers of files for the tests of the swap: one that fails a step, or stops there as a killed
// process would, and one that treats a running program's file as Windows does.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/updater/client/swap_files.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::app::updater {

// Hands every call on to another layer.
class PassingFiles : public SwapFiles {
 public:
  explicit PassingFiles(const SwapFiles& inner) : inner_(inner) {}

  Result<platform::FileInfo> info(std::string_view path) const override {
    return inner_.info(path);
  }
  Result<std::vector<platform::DirEntry>> list(std::string_view folder) const override {
    return inner_.list(folder);
  }
  Result<std::string> read(std::string_view path, size_t max_size) const override {
    return inner_.read(path, max_size);
  }
  Result<std::unique_ptr<HeldFile>> hold(std::string_view path) const override {
    return inner_.hold(path);
  }
  Result<> write(std::string_view path, std::string_view content, Kind kind) const override {
    return inner_.write(path, content, kind);
  }
  Result<> keep(std::string_view from, std::string_view to) const override {
    return inner_.keep(from, to);
  }
  Result<> copy(std::string_view from, std::string_view to) const override {
    return inner_.copy(from, to);
  }
  Result<> create_dirs(std::string_view path) const override { return inner_.create_dirs(path); }
  Result<> rename(std::string_view from, std::string_view to) const override {
    return inner_.rename(from, to);
  }
  Result<> remove_file(std::string_view path) const override { return inner_.remove_file(path); }
  Result<> remove_dir(std::string_view path) const override { return inner_.remove_dir(path); }

 protected:
  const SwapFiles& inner_;
};

// A held file whose move first asks `allow`.
template <class Allow>
class GuardedHeldFile : public HeldFile {
 public:
  GuardedHeldFile(std::unique_ptr<HeldFile> inner, Allow allow)
      : inner_(std::move(inner)), allow_(std::move(allow)) {}

  Result<std::string> read(size_t max_size) const override { return inner_->read(max_size); }
  uint32_t link_count() const override { return inner_->link_count(); }
  Result<> move_to(std::string_view to) override {
    TRY(allow_(to));
    return inner_->move_to(to);
  }

 private:
  std::unique_ptr<HeldFile> inner_;
  Allow allow_;
};

enum class Cut { Failure, Kill };

// Fails the step numbered `at` of those that change the disk (a folder made that was there already
// is none). Killed, it fails that one and every later one, as a process killed there does no more;
// after a failure, it may be killed at a later step.
class FaultyFiles : public PassingFiles {
 public:
  FaultyFiles(const SwapFiles& inner, size_t at, Cut cut, size_t killed_at = SIZE_MAX)
      : PassingFiles(inner), at_(at), cut_(cut), killed_at_(killed_at) {}

  // Whether the step to fail came: else everything ran as it would have.
  bool reached() const { return steps_ > at_; }
  // Whether the step where it is killed after a failure came.
  bool killed() const { return steps_ > killed_at_; }

  Result<std::unique_ptr<HeldFile>> hold(std::string_view path) const override {
    std::unique_ptr<HeldFile> file = TRY(inner_.hold(path));
    const auto allow = [this](std::string_view) { return step(); };
    return std::make_unique<GuardedHeldFile<decltype(allow)>>(std::move(file), allow);
  }
  Result<> write(std::string_view path, std::string_view content, Kind kind) const override {
    TRY(step());
    return inner_.write(path, content, kind);
  }
  Result<> keep(std::string_view from, std::string_view to) const override {
    TRY(step());
    return inner_.keep(from, to);
  }
  Result<> copy(std::string_view from, std::string_view to) const override {
    TRY(step());
    return inner_.copy(from, to);
  }
  Result<> create_dirs(std::string_view path) const override {
    if (inner_.info(path)) return {};
    TRY(step());
    return inner_.create_dirs(path);
  }
  Result<> rename(std::string_view from, std::string_view to) const override {
    TRY(step());
    return inner_.rename(from, to);
  }
  Result<> remove_file(std::string_view path) const override {
    TRY(step());
    return inner_.remove_file(path);
  }
  Result<> remove_dir(std::string_view path) const override {
    TRY(step());
    return inner_.remove_dir(path);
  }

 private:
  Result<> step() const {
    const size_t taken = steps_++;
    const bool fails = cut_ == Cut::Kill ? taken >= at_ : taken == at_;
    if (!fails && taken < killed_at_) return {};
    return fail(platform::os_error(platform::os_code::DiskFull));
  }

  size_t at_;
  Cut cut_;
  size_t killed_at_;
  mutable size_t steps_ = 0;
};

// The program at `program` runs, from the file that stands there now: as on Windows, any of that
// file's names may be renamed, but none replaced or removed. Wine lets them go.
class RunningProgram : public PassingFiles {
 public:
  RunningProgram(const SwapFiles& inner, std::string_view program)
      : PassingFiles(inner), running_(std::string(program)) {
    if (!inner.info(program)) running_.reset();
  }

  Result<std::unique_ptr<HeldFile>> hold(std::string_view path) const override {
    std::unique_ptr<HeldFile> file = TRY(inner_.hold(path));
    const auto allow = [this](std::string_view to) { return refuse_if_running(to); };
    return std::make_unique<GuardedHeldFile<decltype(allow)>>(std::move(file), allow);
  }
  Result<> write(std::string_view path, std::string_view content, Kind kind) const override {
    TRY(refuse_if_running(path));
    return inner_.write(path, content, kind);
  }
  Result<> keep(std::string_view from, std::string_view to) const override {
    TRY(refuse_if_running(to));
    return inner_.keep(from, to);
  }
  Result<> copy(std::string_view from, std::string_view to) const override {
    TRY(refuse_if_running(to));
    return inner_.copy(from, to);
  }
  Result<> rename(std::string_view from, std::string_view to) const override {
    TRY(refuse_if_running(to));
    TRY(inner_.rename(from, to));
    if (running_ && is_same_path(from, *running_)) running_ = std::string(to);
    return {};
  }
  Result<> remove_file(std::string_view path) const override {
    TRY(refuse_if_running(path));
    return inner_.remove_file(path);
  }

 private:
  static std::filesystem::path native(std::string_view path) {
    const std::string native = platform::native_path(path).value_or(std::string(path));
    return std::u8string(native.begin(), native.end());
  }
  static bool is_same_path(std::string_view one, std::string_view other) {
    return native(one) == native(other);
  }

  Result<> refuse_if_running(std::string_view path) const {
    std::error_code unknown;
    if (running_ && std::filesystem::equivalent(native(path), native(*running_), unknown)) {
      return fail(platform::os_error(platform::os_code::AccessDenied));
    }
    return {};
  }

  mutable std::optional<std::string> running_;
};

}  // namespace ruze::app::updater
