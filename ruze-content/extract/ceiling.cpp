// The account of each thread, and the program's own `operator new` and `operator delete` that feed
// it. Every other form of the two comes here too, so that a block is always freed by the allocator
// that made it (the sanitizers check that); the aligned forms, which no reader uses, are left to
// the standard library.
#include "ruze-content/extract/ceiling.h"

#include <cstdlib>

#include "ruze-platform/memory.h"

namespace ruze::content {
namespace {

constexpr std::string_view CEILING_MESSAGE =
    "document needs more memory than content extraction allows";

// Not an owner: the scope that set it keeps the account alive.
thread_local const ChargedTo* current_scope = nullptr;
thread_local AllocationAccount* current_account = nullptr;

void* allocate(size_t size) {
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
      AllocationAccount* account = current_account;
      if (!account || account->charge(platform::block_size(block))) return block;
      std::free(block);
      throw CeilingReached();
    }
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* allocate_or_null(size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

void release(void* block) noexcept {
  if (!block) return;
  if (AllocationAccount* account = current_account) account->discharge(platform::block_size(block));
  std::free(block);
}

}  // namespace

bool AllocationAccount::charge(size_t size) {
  const auto amount = static_cast<int64_t>(size);
  const int64_t held = held_.fetch_add(amount) + amount;
  if (held > ceiling_ || (outer_ && !outer_->charge(size))) {
    held_.fetch_sub(amount);
    return false;
  }
  for (int64_t peak = peak_.load(); held > peak && !peak_.compare_exchange_weak(peak, held);) {
  }
  return true;
}

void AllocationAccount::discharge(size_t size) {
  held_.fetch_sub(static_cast<int64_t>(size));
  if (outer_) outer_->discharge(size);
}

ChargedTo::ChargedTo(std::shared_ptr<AllocationAccount> account)
    : account_(std::move(account)), outer_(current_scope) {
  current_scope = this;
  current_account = account_.get();
}

ChargedTo::~ChargedTo() {
  current_scope = outer_;
  current_account = outer_ ? outer_->account_.get() : nullptr;
}

std::shared_ptr<AllocationAccount> ChargedTo::current() {
  return current_scope ? current_scope->account_ : nullptr;
}

std::unexpected<Error> ceiling_reached(size_t ceiling) {
  return fail("{} ({} MiB)", CEILING_MESSAGE, ceiling >> 20);
}

bool is_ceiling_error(const Error& error) { return error.message().starts_with(CEILING_MESSAGE); }

}  // namespace ruze::content

// The replaceable forms of the standard library. Sizes given to `delete` are not trusted: the
// account takes back what the block took.
void* operator new(size_t size) { return ruze::content::allocate(size); }
void* operator new[](size_t size) { return ruze::content::allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return ruze::content::allocate_or_null(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return ruze::content::allocate_or_null(size);
}
void operator delete(void* block) noexcept { ruze::content::release(block); }
void operator delete[](void* block) noexcept { ruze::content::release(block); }
void operator delete(void* block, size_t) noexcept { ruze::content::release(block); }
void operator delete[](void* block, size_t) noexcept { ruze::content::release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ruze::content::release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  ruze::content::release(block);
}
