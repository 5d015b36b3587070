#include "ruze-content/pdf/pages.h"

#include <set>

namespace ruze::content::pdf {
namespace {

bool is_typed_page(const PdfObject& node) { return node["Type"].name() == "Page"; }

struct TreeWalk {
  PdfDocument& document;
  std::vector<Page> pages;
  std::set<uint32_t> visited;
  // Nodes without a number can form a cycle as well, through a list of kids that has one.
  std::set<const Array*> visited_kids;

  void collect_pages(const PdfObject& link, const PdfObject* resources, int depth) {
    if (depth > MAX_TREE_DEPTH || pages.size() >= MAX_PAGES || document.stopped()) return;
    const auto* reference = link.as<Reference>();
    if (reference && !visited.insert(reference->number).second) return;
    const PdfObject& node = document.resolve(link);
    if (const PdfObject* own = node.find("Resources")) resources = own;
    const bool is_page = is_typed_page(node);
    const auto* kids = is_page ? nullptr : document.resolve(node, "Kids").as<Array>();
    if (kids) {
      if (!visited_kids.insert(kids).second) return;
      for (const PdfObject& kid : *kids) collect_pages(kid, resources, depth + 1);
    } else if (is_page || node.find("Contents")) {
      pages.push_back({&node, resources});
    }
  }
};

const PdfObject* nearest_resources(PdfDocument& document, const PdfObject* node) {
  for (int level = 0; level <= MAX_PARENT_LEVELS; ++level) {
    if (const PdfObject* resources = node->find("Resources")) return resources;
    node = &document.resolve(*node, "Parent");
  }
  return &null_object();
}

std::vector<Page> loose_pages(PdfDocument& document) {
  std::vector<Page> pages;
  for (const uint32_t number : document.object_numbers()) {
    if (pages.size() >= MAX_PAGES || document.stopped()) break;
    const PdfObject& object = document.object(number);
    if (is_typed_page(object)) pages.push_back({&object, nearest_resources(document, &object)});
  }
  return pages;
}

}  // namespace

std::vector<Page> find_pages(PdfDocument& document, const PdfObject& root) {
  TreeWalk walk{document};
  walk.collect_pages(document.resolve(root)["Pages"], &null_object(), 0);
  return walk.pages.empty() ? loose_pages(document) : std::move(walk.pages);
}

}  // namespace ruze::content::pdf
