// The hard ceiling on the memory of one document. The readers' budget (budget.h) is the first line:
// each reader asks it before it keeps something, so a hostile file gives the text of what fits. But
// a reader must remember to ask, and one that forgets could take all the memory there is. So every
// allocation made while a document is read, whoever makes it, is also counted here, through the
// program's own `operator new`; the one that would pass the ceiling throws `CeilingReached`, which
// ends that document with an error and leaves the others alone.
//
// An account is charged by the threads that read its document: the caller, and the thread that
// reads a PDF for it. Any thread may use an account; a thread is charged to one at a time, which
// may be within another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "ruze-base/result.h"

namespace ruze::content {

class AllocationAccount {
 public:
  // `held` is what the document holds already, such as its bytes. What is charged here is charged
  // to `outer` too, within both ceilings.
  explicit AllocationAccount(size_t ceiling, size_t held = 0,
                             std::shared_ptr<AllocationAccount> outer = nullptr)
      : ceiling_(static_cast<int64_t>(ceiling)),
        held_(static_cast<int64_t>(held)),
        peak_(static_cast<int64_t>(held)),
        outer_(std::move(outer)) {}

  // False, and nothing taken, when `size` bytes more would pass a ceiling.
  bool charge(size_t size);
  void discharge(size_t size);

  size_t ceiling() const { return static_cast<size_t>(ceiling_); }
  int64_t held() const { return held_.load(); }
  // The most that was held at once. Blocks made before the account and freed while it counts are
  // taken off, so what is held can go below zero.
  int64_t peak() const { return peak_.load(); }

 private:
  const int64_t ceiling_;
  std::atomic<int64_t> held_;
  std::atomic<int64_t> peak_;
  const std::shared_ptr<AllocationAccount> outer_;
};

// Thrown by `operator new` in place of std::bad_alloc when an account refuses a block.
class CeilingReached : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "document memory ceiling reached"; }
};

// While it lives, what this thread allocates and frees is charged to `account` (when there is
// one), and not to the account that the thread had before.
class ChargedTo {
 public:
  explicit ChargedTo(std::shared_ptr<AllocationAccount> account);
  ~ChargedTo();
  ChargedTo(const ChargedTo&) = delete;
  ChargedTo& operator=(const ChargedTo&) = delete;

  // The account that this thread is charged to now, or null.
  static std::shared_ptr<AllocationAccount> current();

 private:
  std::shared_ptr<AllocationAccount> account_;
  const ChargedTo* outer_;
};

// The error of a document that reached `ceiling`, and how to tell it.
std::unexpected<Error> ceiling_reached(size_t ceiling);
bool is_ceiling_error(const Error& error);

// `body`, with this thread charged to `account`. Reaching the ceiling, or running out of memory
// otherwise, ends it with `ceiling_reached`, made once the charge has ended.
template <class Body>
Result<std::string> charged_to(std::shared_ptr<AllocationAccount> account, Body&& body) {
  const size_t ceiling = account ? account->ceiling() : 0;
  Result<std::string> outcome;
  bool reached = false;
  {
    const ChargedTo charged(std::move(account));
    try {
      outcome = body();
    } catch (const std::bad_alloc&) {  // `CeilingReached`, or a refusal that a library reported
      reached = true;
    }
  }
  if (reached) return ceiling_reached(ceiling);
  return outcome;
}

}  // namespace ruze::content
