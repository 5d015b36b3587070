// Objects as the parser builds them from their syntax.

#include <gmock/gmock.h>

#include <string>

#include "fmt/format.h"
#include "ruze-content/pdf/parser.h"

namespace ruze::content::pdf {
namespace {

PdfObject parse(std::string_view source, Held& held) {
  const StopFlag stop;
  Lexer lexer(source, stop);
  return parse_object(lexer.next_token(), lexer, References::Allowed, held);
}

// Of a small dictionary and of a large one, whose keys are kept in order: each finds the last of
// each key, and nothing for what it lacks.
TEST(PdfObjects, DictionariesFindTheLastOfEachKey) {
  MemoryBudget budget(64 * MIB);
  for (const int size : {3, 16, 17, 1000, 100'000}) {
    std::string source = "<<";
    for (int i = 0; i < size; ++i) source += fmt::format(" /K{} {}", i, i);
    // Twice again: in the middle, where its order counts, and at the end.
    source += fmt::format(" /K0 -1 /K{} -2 /K1 -3 /K0 -4 >>", size / 2);
    Held held(budget);
    const PdfObject dictionary = parse(source, held);
    EXPECT_EQ(dictionary["K0"].as_int(), -4) << size;
    EXPECT_EQ(dictionary["K1"].as_int(), -3) << size;
    EXPECT_EQ(dictionary[fmt::format("K{}", size / 2)].as_int(), size / 2 == 1 ? -3 : -2) << size;
    EXPECT_EQ(dictionary[fmt::format("K{}", size - 1)].as_int(), size - 1) << size;
    for (const std::string_view missing : {"", "K", "K00", "J", "L", "K9999999"}) {
      EXPECT_EQ(dictionary.find(missing), nullptr) << size << " " << missing;
    }
  }
}

// Putting a large dictionary in order takes room; where the memory has none, only what a small one
// holds is kept.
TEST(PdfObjects, ALargeDictionaryWithoutRoomToOrderItKeepsItsFirstEntries) {
  std::string source = "<<";
  for (int i = 0; i < 1000; ++i) source += fmt::format(" /K{} {}", i, i);
  source += " >>";
  MemoryBudget budget(1000 * 2 * sizeof(DictionaryEntry) + 100);
  Held held(budget);
  const PdfObject dictionary = parse(source, held);
  EXPECT_EQ(dictionary["K15"].as_int(), 15);
  EXPECT_EQ(dictionary.find("K16"), nullptr);
  EXPECT_EQ(dictionary.find("K999"), nullptr);
}

}  // namespace
}  // namespace ruze::content::pdf
