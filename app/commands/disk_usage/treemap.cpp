#include "app/commands/disk_usage/treemap.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "app/commands/entries.h"

namespace ruze::app {
namespace {

constexpr uint64_t MOST_NODES = 200'000;

// The children of one folder that get no node: its files, or its folders.
struct Rest {
  std::string_view noun;
  uint64_t count = 0;
  uint64_t size = 0;
};

struct WorkNode {
  TreemapNode shown;
  std::vector<size_t> children;
};

// Always opens the largest folder that is still closed, so the budget goes where the space went.
class WorkingTree {
 public:
  WorkingTree(const core::Index& index, core::EntryId top, TreemapLimits limits)
      : index_(index),
        totals_(index.totals()),
        max_nodes_(std::clamp<uint64_t>(limits.max_nodes, 1, MOST_NODES)),
        min_fraction_(std::isfinite(limits.min_fraction) ? std::clamp(limits.min_fraction, 0.0, 1.0)
                                                         : 0),
        whole_(static_cast<double>(std::max<uint64_t>(totals_->size_of(top), 1))) {
    add_entry(top);
    while (!closed_.empty() && nodes_.size() < max_nodes_ && is_visible(closed_.top().first)) {
      const size_t largest = closed_.top().second;
      closed_.pop();
      expand(largest);
    }
  }

  // With a stack of its own, because folders can nest deeper than calls can.
  std::vector<TreemapNode> in_preorder() && {
    std::vector<TreemapNode> list;
    list.reserve(nodes_.size());
    std::vector<size_t> pending{0};
    while (!pending.empty()) {
      WorkNode& node = nodes_[pending.back()];
      pending.pop_back();
      order_by_size_desc(node.children, [&](size_t child) { return nodes_[child].shown.size; });
      for (const size_t child : node.children) {
        nodes_[child].shown.parent = std::ssize(list);
        nodes_[child].shown.depth = node.shown.depth + 1;
      }
      pending.insert(pending.end(), node.children.rbegin(), node.children.rend());
      list.push_back(std::move(node.shown));
    }
    return list;
  }

 private:
  static void order_by_size_desc(auto& items, auto size_of) {
    std::ranges::stable_sort(items, std::greater(), size_of);
  }

  bool is_visible(uint64_t size) const {
    return static_cast<double>(size) / whole_ >= min_fraction_;
  }

  size_t add(TreemapNode node) {
    if (node.is_dir) closed_.emplace(node.size, nodes_.size());
    nodes_.push_back({std::move(node)});
    return nodes_.size() - 1;
  }

  size_t add_entry(core::EntryId id) {
    return add({.id = id,
                .name = std::string(display_name(index_, id)),
                .size = totals_->size_of(id),
                .is_dir = index_.entry(id).is_dir(),
                .ext = lower_extension(index_, id)});
  }

  std::vector<core::EntryId> children_by_size(core::EntryId folder) const {
    std::vector<core::EntryId> children;
    for (const core::EntryId child : index_.children(folder)) {
      if (totals_->size_of(child) > 0) children.push_back(child);
    }
    order_by_size_desc(children, [&](core::EntryId child) { return totals_->size_of(child); });
    return children;
  }

  void expand(size_t folder) {
    Rest rests[] = {{"files"}, {"folders"}};
    std::vector<size_t> children;
    for (const core::EntryId child : children_by_size(nodes_[folder].shown.id.value())) {
      const uint64_t size = totals_->size_of(child);
      if (is_visible(size) && nodes_.size() + std::size(rests) < max_nodes_) {
        children.push_back(add_entry(child));
      } else {
        Rest& rest = rests[index_.entry(child).is_dir() ? 1 : 0];
        ++rest.count;
        rest.size += size;
      }
    }
    for (const auto& [noun, count, size] : rests) {
      if (count == 0) continue;
      children.push_back(add({.name = fmt::format("({} {})", count, noun), .size = size}));
    }
    nodes_[folder].children = std::move(children);
  }

  const core::Index& index_;
  const std::shared_ptr<const core::Totals> totals_;
  const uint64_t max_nodes_;
  const double min_fraction_;
  const double whole_;
  std::vector<WorkNode> nodes_;
  std::priority_queue<std::pair<uint64_t, size_t>> closed_;  // size and node
};

}  // namespace

void write_json(json::Writer& out, const TreemapNode& node) {
  out.begin_object().member("id", node.id).member("parent", node.parent).member("name", node.name);
  out.member("size", node.size).member("isDir", node.is_dir).member("ext", node.ext);
  out.member("depth", node.depth).end_object();
}

Result<std::vector<TreemapNode>> treemap(const core::Index& index, core::EntryId id,
                                         TreemapLimits limits) {
  TRY(require_live(index, id));
  return WorkingTree(index, id, limits).in_preorder();
}

}  // namespace ruze::app
