#include "app/updater/updater.h"

#include "app/updater/client/updater_process.h"
#include "app/updater/log.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-platform/environment.h"

namespace ruze::app::updater {
namespace {

// A reserved name, which nobody can register. Whoever publishes releases puts their server here.
constexpr std::string_view BUILT_IN_FEED = "https://updates.krv-duvoro.example/releases";

}  // namespace

std::string feed_url() {
  const std::string value = platform::environment_variable("KRVDUVORO_FEED").value_or("");
  return std::string(is_valid_utf8(value) && !is_blank(value) ? trim(value) : BUILT_IN_FEED);
}

Updater& Updater::instance() {
  static Updater updater(program_path());
  return updater;
}

Result<UpdateClient> Updater::update_manager(std::chrono::milliseconds timeout) const {
  const std::string executable = TRY(executable_);
  std::optional<Installation> installation = TRY(Installation::around(executable));
  if (!installation) return fail("{}", NOT_INSTALLED);
  return UpdateClient(Source{feed_url(), timeout}, std::move(*installation), release_key_);
}

UpdateInfo Updater::check() {
  const std::lock_guard lock(check_lock);
  const Result<UpdateClient> client = update_manager(CHECK_TIMEOUT);
  if (!client) return {.error = client.error().full()};

  const Result<std::optional<Release>> answer = client->check_for_updates();
  if (!answer) {
    LOG.warn("update check failed: {}", answer.error());
    return {.error = answer.error().full()};
  }
  const std::optional<Release>& release = *answer;
  *pending_update.lock() = release;
  if (!release) {
    LOG.info("update: up to date ({})", version());
    return {};
  }
  LOG.info("update: {} available (current {})", release->version.text(), version());
  return UpdateInfo::offering(*release);
}

Result<Release> Updater::resolve_update(const UpdateClient& client) {
  const Result<std::optional<Release>> answer = client.check_for_updates();
  const auto pending = pending_update.lock();
  // The copy may have been updated since that check, by the command line for one.
  if (pending->has_value() && !((*pending)->version > client.installed().version)) pending->reset();
  if (!answer) {
    if (pending->has_value()) return pending->value();
    return fail(answer.error());
  }
  if (const std::optional<Release>& fresh = *answer) return *fresh;
  pending->reset();
  return fail("no update available");
}

}  // namespace ruze::app::updater
