/*
 * Runs one search from the request to a stored result set. The entry point times the work and
 * folds a failure into the reply. In between, the query is parsed, the needed settings are copied,
 * the content database is asked, and only then is the index locked for the matching. The ticket
 * can cancel the work, and its generation number marks both the reply and the stored set. The
 * remaining code reads the scope and sort arguments and writes the reply as JSON.
 */
#include "app/commands/search/duvoro.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/commands/arguments.h"
#include "app/commands/search/content_matches.h"
#include "app/lookup.h"
#include "ruze-base/ascii.h"
#include "ruze-base/json/reader.h"

namespace ruze::app {
namespace {

using core::SortKey;

// Compared without regard to ASCII case. A word that is not listed, "name" included, falls through
// to SortKey::Name.
constexpr std::pair<std::string_view, SortKey> SORT_WORDS[] = {
    {"path", SortKey::Path},
    {"ext", SortKey::Ext},
    {"type", SortKey::Ext},
    {"extension", SortKey::Ext},
    {"size", SortKey::Size},
    {"dm", SortKey::Modified},
    {"mtime", SortKey::Modified},
    {"modified", SortKey::Modified},
    {"datemodified", SortKey::Modified},
    {"dc", SortKey::Created},
    {"ctime", SortKey::Created},
    {"created", SortKey::Created},
    {"datecreated", SortKey::Created},
};

// Tells an absent key apart from a value that cannot be read as text: the first error names the
// key, the second comes from read_json.
Result<std::string> text_member(const json::Value& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end()) return fail("missing field `{}`", key);
  std::string text;
  TRY(read_json(*found, text));
  return text;
}

// What a search needs of the settings, copied so that their lock is not held with the index's.
struct SearchSettings {
  std::vector<std::string> scope_folders;
  std::vector<std::string> exclude;
  bool show_hidden;
};

// The first group whose name matches wins. An unknown group leaves scope_folders empty, which
// search_options later turns into an error.
SearchSettings search_settings(const Settings& settings, const ScopeArg& scope) {
  SearchSettings copy{.exclude = settings.exclude, .show_hidden = settings.show_hidden};
  if (scope.kind == ScopeArg::Kind::Folder) copy.scope_folders = {scope.target};
  if (scope.kind == ScopeArg::Kind::Group) {
    const auto group = std::ranges::find_if(settings.scope_groups, [&](const ScopeGroup& each) {
      return ascii::equals_ignoring_case(each.name, scope.target);
    });
    if (group != settings.scope_groups.end()) copy.scope_folders = group->folders;
  }
  return copy;
}

// Paths that the index does not know are left out silently, so the result can be shorter than the
// input, or empty.
std::vector<core::EntryId> indexed_among(const core::Index& index,
                                         const std::vector<std::string>& paths) {
  std::vector<core::EntryId> ids;
  for (const std::string& path : paths) {
    if (const auto id = lookup_path_lenient(index, path)) ids.push_back(*id);
  }
  return ids;
}

Result<core::DuvoroOptions> search_options(const core::Index& index, const DuvoroJob& job,
                                           const SearchSettings& settings) {
  core::DuvoroOptions options{.scope = indexed_among(index, settings.scope_folders),
                              .exclude = indexed_among(index, settings.exclude),
                              .match_case = job.match_case,
                              .whole_word = job.whole_word,
                              .match_path = job.match_path,
                              .regex = job.regex,
                              .files = job.filter != "folders",
                              .folders = job.filter != "files",
                              .hidden = settings.show_hidden,
                              .descending = job.descending,
                              .sort = job.sort};
  // An empty scope stands for the whole index, as Kind::All has it. For a folder or a group it
  // means that none of the paths could be looked up, and letting it through would search
  // everything instead. One indexed folder in a group is enough to go on.
  if (!options.scope.empty() || job.scope.kind == ScopeArg::Kind::All) return options;
  return job.scope.kind == ScopeArg::Kind::Folder
             ? fail("folder is not indexed: {}", job.scope.target)
             : fail("no indexed folders in group \"{}\"", job.scope.target);
}

Result<> unless_cancelled(const SearchTicket& ticket) {
  if (ticket.cancelled.requested()) return fail("cancelled");
  return {};
}

Result<ResultSet> search(const AppState& state, const SearchTicket& ticket, const DuvoroJob& job) {
  TRY(unless_cancelled(ticket));
  const auto query =
      job.regex ? core::query::compile_regex(job.query) : core::query::parse(job.query);
  if (!query) return fail("{} (at {})", query.error().message, query.error().position);
  // The settings lock is a temporary that ends with this statement. It is therefore free again
  // when ContentMatches::find reads the settings itself.
  const SearchSettings settings = search_settings(*state.settings.read(), job.scope);
  // The database can be slow, so it is asked before the index is locked.
  const ContentMatches content = TRY(ContentMatches::find(state, *query));

  const auto index = state.index.read();
  const core::DuvoroOptions options = TRY(search_options(*index, job, settings));
  auto ids =
      core::duvoro::duvoro(*index, *query, options, content.predicate(*index), ticket.cancelled);
  auto snippets = content.snippets(*index);
  // Catches a cancellation during the matching, before the value of `ids` is taken and before
  // anything is stored.
  TRY(unless_cancelled(ticket));
  return ResultSet{job.query, std::move(ids).value(), std::move(snippets), ticket.gen};
}

}  // namespace

// For "all" nothing is assigned: `out` keeps what it held, which in a fresh ScopeArg is Kind::All.
Result<> read_json(const json::Value& value, ScopeArg& out) {
  if (!value.is_object()) return fail(Error(json::invalid_type(value, "a scope")));
  const std::string kind = TRY(text_member(value, "kind"));
  if (kind == "folder") {
    out = {ScopeArg::Kind::Folder, TRY(text_member(value, "path"))};
  } else if (kind == "group") {
    out = {ScopeArg::Kind::Group, TRY(text_member(value, "name"))};
  } else if (kind != "all") {
    return fail("unknown variant `{}`, expected one of `all`, `folder`, `group`", kind);
  }
  return {};
}

SortKey parse_sort_key(std::string_view word) {
  for (const auto& [name, key] : SORT_WORDS) {
    if (ascii::equals_ignoring_case(word, name)) return key;
  }
  return SortKey::Name;
}

void write_json(json::Writer& out, const DuvoroReply& reply) {
  out.begin_object().member("gen", reply.gen).member("total", reply.total);
  out.member("elapsedMs", reply.elapsed_ms);
  if (reply.error) out.member("error", *reply.error);
  out.end_object();
}

// A failed or cancelled search stores no set, but is still answered with a full reply: total 0,
// the error text and the time spent.
DuvoroReply run_duvoro(AppState& state, const SearchTicket& ticket, const DuvoroJob& job) {
  const platform::Instant start = state.clock.now();
  DuvoroReply reply{.gen = ticket.gen};
  if (Result<ResultSet> found = search(state, ticket, job)) {
    // The total is read first, because the next statement moves the set away.
    reply.total = found->ids.size();
    state.results.push_result_set(std::move(*found));
  } else {
    reply.error = found.error().full();
  }
  const std::chrono::duration<double, std::milli> elapsed = state.clock.now() - start;
  // Keeps one decimal: 12.34 ms becomes 123.4, rounds to 123 and is sent as 12.3.
  reply.elapsed_ms = std::round(elapsed.count() * 10) / 10;
  return reply;
}

}  // namespace ruze::app
