#include "app/commands/command_table.h"

#include <limits>

#include "app/commands/actions.h"
#include "app/commands/disk_usage/ext_stats.h"
#include "app/commands/disk_usage/listing.h"
#include "app/commands/disk_usage/treemap.h"
#include "app/commands/search/duvoro.h"
#include "app/commands/search/rows.h"
#include "app/commands/settings_commands.h"
#include "app/commands/suggest/suggest.h"
#include "app/settings/settings_json.h"
#include "app/updater/commands.h"

namespace ruze::app {

static Result<> read_json(const json::Value& value, Settings& out) {
  out = TRY(settings_from_json_value(value));
  return {};
}

namespace {

// What a body returns, as the reply.
Result<std::string> to_reply(const auto& value) { return json::to_text(value); }
Result<std::string> to_reply(const Settings& settings) { return settings_to_json_value(settings); }

template <class T>
Result<std::string> to_reply(const Result<T>& result) {
  if (!result) return fail(result.error());
  if constexpr (std::is_void_v<T>) {
    return "null";
  } else {
    return to_reply(*result);
  }
}

CommandBody body(auto run) {
  return [run = std::move(run)](AppState& state) { return to_reply(run(state)); };
}

template <auto RUN>
Result<CommandBody> without_arguments(const Arguments& /*args*/, AppState& /*state*/) {
  return body(RUN);
}

template <auto RUN>
Result<CommandBody> with_ids(const Arguments& args, AppState& /*state*/) {
  auto ids = TRY(args.required<ItemIds>("ids"));
  return body([ids = std::move(ids)](AppState& state) { return RUN(state, ids); });
}

IndexStatus status(const AppState& state) { return state.status_snapshot(); }
Settings get_settings(const AppState& state) { return *state.settings.read(); }

Result<CommandBody> start_duvoro(const Arguments& args, AppState& state) {
  DuvoroJob job;
  job.query = TRY(args.or_default<std::string>("query"));
  job.scope = TRY(args.or_default<ScopeArg>("scope"));
  job.sort = parse_sort_key(TRY(args.or_default<std::string>("sort")));
  job.descending = TRY(args.or_default<bool>("descending"));
  job.match_case = TRY(args.or_default<bool>("matchCase"));
  job.whole_word = TRY(args.or_default<bool>("wholeWord"));
  job.match_path = TRY(args.or_default<bool>("matchPath"));
  job.regex = TRY(args.or_default<bool>("regex"));
  job.filter = TRY(args.or_default<std::string>("filter"));
  // Taken here and not in the body, or an older search could start later and cancel a newer one.
  const SearchTicket ticket = state.results.begin_search();
  return body([=](AppState& shared) { return run_duvoro(shared, ticket, job); });
}

Result<CommandBody> start_get_rows(const Arguments& args, AppState& /*state*/) {
  const auto gen = TRY(args.required<uint64_t>("gen"));
  const auto offset = TRY(args.required<uint64_t>("offset"));
  const auto count = TRY(args.required<uint64_t>("count"));
  return body([=](AppState& state) { return get_rows(state, gen, offset, count); });
}

Result<CommandBody> start_sort_results(const Arguments& args, AppState& /*state*/) {
  const auto gen = TRY(args.required<uint64_t>("gen"));
  const core::SortKey key = parse_sort_key(TRY(args.or_default<std::string>("sort")));
  const bool descending = TRY(args.or_default<bool>("descending"));
  return body([=](AppState& state) { return sort_results(state, gen, key, descending); });
}

Result<CommandBody> start_suggest(const Arguments& args, AppState& /*state*/) {
  const auto text = TRY(args.required<std::string>("text"));
  const auto cursor = TRY(args.or_default("cursor", std::numeric_limits<uint64_t>::max()));
  return body([=](AppState& state) { return suggest(state, text, cursor); });
}

Result<CommandBody> start_save_settings(const Arguments& args, AppState& /*state*/) {
  const auto settings = TRY(args.required<Settings>("settings"));
  return body([=](AppState& state) { return save_settings(state, settings); });
}

Result<CommandBody> start_dir_children(const Arguments& args, AppState& /*state*/) {
  const auto path = TRY(args.or_default<std::string>("path"));
  const auto id = TRY(args.optional<core::EntryId>("id"));
  return body([=](AppState& state) { return dir_children(*state.index.read(), path, id); });
}

Result<CommandBody> start_treemap(const Arguments& args, AppState& /*state*/) {
  const auto id = TRY(args.required<core::EntryId>("id"));
  TreemapLimits limits;
  limits.max_nodes = TRY(args.or_default("maxNodes", limits.max_nodes));
  limits.min_fraction = TRY(args.or_default("minFraction", limits.min_fraction));
  return body([=](AppState& state) { return treemap(*state.index.read(), id, limits); });
}

Result<CommandBody> start_ext_stats(const Arguments& args, AppState& /*state*/) {
  const auto id = TRY(args.required<core::EntryId>("id"));
  return body([=](AppState& state) { return ext_stats(*state.index.read(), id); });
}

Result<CommandBody> start_open_url(const Arguments& args, AppState& /*state*/) {
  const auto url = TRY(args.required<std::string>("url"));
  return body([=](AppState& state) { return open_url(state, url); });
}

constexpr std::pair<std::string_view, CommandStart> COMMANDS[] = {
    {"duvoro", start_duvoro},
    {"get_rows", start_get_rows},
    {"sort_results", start_sort_results},
    {"suggest", start_suggest},
    {"status", without_arguments<status>},
    {"get_settings", without_arguments<get_settings>},
    {"save_settings", start_save_settings},
    {"pick_folder", without_arguments<pick_folder>},
    {"open_item", with_ids<open_item>},
    {"reveal_item", with_ids<reveal_item>},
    {"properties", with_ids<properties>},
    {"copy_paths", with_ids<copy_paths>},
    {"open_url", start_open_url},
    {"dir_children", start_dir_children},
    {"treemap", start_treemap},
    {"ext_stats", start_ext_stats},
    {"rebuild_content", without_arguments<rebuild_content>},
    {"restart_elevated", without_arguments<restart_elevated>},
    {"check_update", without_arguments<updater::check_update>},
    {"apply_update", without_arguments<updater::apply_update>},
};

}  // namespace

CommandStart find_command(std::string_view name) {
  for (const auto& [known, start] : COMMANDS) {
    if (known == name) return start;
  }
  return nullptr;
}

}  // namespace ruze::app
