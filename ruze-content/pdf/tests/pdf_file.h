// Small PDF files written for a test. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fmt/format.h"

namespace ruze::test {

// A stream object's body.
inline std::string stream(std::string_view entries, std::string_view data) {
  return fmt::format("<< /Length {} {} >>\nstream\n{}\nendstream", data.size(), entries, data);
}

// The objects numbered from 1 on, and a trailer that names object 1 as the catalog.
inline std::string pdf_file(const std::vector<std::string>& objects) {
  std::string file = "%PDF-1.7\n";
  for (size_t i = 0; i < objects.size(); ++i) {
    file += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  return file + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

}  // namespace ruze::test
