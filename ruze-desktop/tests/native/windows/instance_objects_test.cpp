// The instance's objects as Windows has them: a mutex left by a thread that ended, and objects
// that a normal start of the same user can open when an elevated instance made them.
#include <windows.h>
// After <windows.h>, which they do not include themselves.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "ruze-desktop/native/single_instance.h"
#include "ruze-platform/process.h"
#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wide.h"
#include "tests/support/expect.h"

namespace ruze::desktop {
namespace {

using namespace std::chrono_literals;

std::string instance_name(std::string_view test) {
  return fmt::format("KRVDuvoroTest{}-{}", test, platform::current_process_id());
}

TEST(InstanceObjects, AnInstanceThatEndsWithoutLettingGoIsGoneAllTheSame) {
  const std::string name = instance_name("Abandoned");
  // The claim outlives its thread, as the mutex of a process that ends holds on to nothing.
  std::optional<InstanceClaim> first;
  std::jthread([&] { first = test::ok(InstanceClaim::make(name)); }).join();
  ASSERT_EQ(first->state(), Instance::Owned);
  const Instance waited = std::async(std::launch::async, [&] {
                            return test::ok(InstanceClaim::make(name)).wait_for_instance(60s);
                          }).get();
  EXPECT_EQ(waited, Instance::Owned);
}

// The access that `sid` is allowed by the object's list, and the object's integrity level.
struct Security {
  ACCESS_MASK allowed = 0;
  DWORD integrity = 0;
};

Security security_of(const std::wstring& object_name, PSID sid) {
  const platform::Handle object(OpenMutexW(READ_CONTROL, FALSE, object_name.c_str()));
  const platform::Handle event(object ? nullptr
                                      : OpenEventW(READ_CONTROL, FALSE, object_name.c_str()));
  PACL dacl = nullptr, sacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Security found;
  if (GetSecurityInfo(object ? object.get() : event.get(), SE_KERNEL_OBJECT,
                      DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, nullptr, nullptr,
                      &dacl, &sacl, &descriptor) != ERROR_SUCCESS) {
    return found;
  }
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (GetAce(dacl, i, &ace) &&
        static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      if (EqualSid(&allowed->SidStart, sid)) found.allowed |= allowed->Mask;
    }
  }
  for (DWORD i = 0; sacl && i < sacl->AceCount; ++i) {
    void* ace = nullptr;
    if (GetAce(sacl, i, &ace) &&
        static_cast<ACE_HEADER*>(ace)->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE) {
      auto* label = static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace);
      auto* level = reinterpret_cast<PSID>(&label->SidStart);
      found.integrity = *GetSidSubAuthority(level, *GetSidSubAuthorityCount(level) - 1);
    }
  }
  LocalFree(descriptor);
  return found;
}

TEST(InstanceObjects, ANormalStartOfTheSameUserCanOpenThemWhateverMadeThem) {
  const std::string name = instance_name("Security");
  const InstanceClaim instance = test::ok(InstanceClaim::make(name));
  ASSERT_EQ(instance.state(), Instance::Owned);

  HANDLE opened = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened));
  const platform::Handle token(opened);
  std::vector<BYTE> user(256);
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token.get(), TokenUser, user.data(), user.size(), &size));
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

  for (const std::string& object : {name, name + "Ready"}) {
    const Security security = security_of(L"Local\\" + platform::to_wide(object), sid);
    // Enough to wait on it, and to take or set it.
    const ACCESS_MASK needed =
        SYNCHRONIZE | (object == name ? MUTEX_MODIFY_STATE : EVENT_MODIFY_STATE);
    EXPECT_EQ(security.allowed & needed, needed) << object;
    // Not the high level of an elevated maker, which a normal start may not write to.
    EXPECT_EQ(security.integrity, static_cast<DWORD>(SECURITY_MANDATORY_MEDIUM_RID)) << object;
  }
}

}  // namespace
}  // namespace ruze::desktop
