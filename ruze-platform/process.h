// This process and others. The functions may be called on any thread; a `Process` belongs to one
// thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"

namespace ruze::platform {

using ProcessId = uint32_t;

// A program that this process started. It goes on running when the object, or this process, ends.
class Process {
 public:
  // No shell is involved: every argument arrives as it is given. A bare name is looked for on the
  // search path. The program gets our environment and working folder, but no console, none of our
  // open files and none of our standard streams.
  static Result<Process> spawn(std::string_view program, const std::vector<std::string>& arguments);

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  ~Process();

  ProcessId id() const;
  // Waits for the end and gives the exit code.
  Result<int> wait();
  // Ends it at once, with an exit code other than 0. No error when it has ended already.
  void kill();

 private:
  struct Native;
  explicit Process(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

// Lets a file be started as a program. Windows goes by the name alone.
Result<> make_executable(std::string_view path);

// Another process, held from the moment it is opened: its end is seen even once the system has
// given its id to a new process. Windows keeps the id for as long as it is held.
class HeldProcess {
 public:
  // One that does not exist is held as ended.
  static Result<HeldProcess> open(ProcessId id);

  HeldProcess(HeldProcess&&) noexcept;
  HeldProcess& operator=(HeldProcess&&) noexcept;
  ~HeldProcess();

  // Whether it ended in time.
  Result<bool> wait_for_end(std::chrono::milliseconds timeout);

 private:
  struct Native;
  explicit HeldProcess(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

ProcessId current_process_id();
Result<std::string> current_executable();

// Whether this process has administrator rights (on Linux: is root). False when that is not known.
bool is_elevated();

// A program with a window has no standard output of its own on Windows: unless it was redirected,
// this borrows the console of whoever started it.
void attach_parent_console();
// Writes at once and leaves line ends as they are. Text that nobody can take is dropped.
void write_standard_output(std::string_view text);

}  // namespace ruze::platform
