// From documents that real programs saved to the hits of a search, with nothing replaced.

#include <algorithm>
#include <functional>

#include "ruze-content/index/keys.h"
#include "ruze-content/index/tests/test_database.h"
#include "ruze-platform/file.h"

namespace ruze::content::indexer {
namespace {

using test::ok;

class ContentDocuments : public testing::Test, public TestDatabase {
 protected:
  std::string add(const std::string& name, std::string_view content) {
    std::string path = dir.write(R"(Mano Bitės\)" + name, content);
    const platform::FileInfo info = ok(platform::file_info(path));
    sync.items.push_back({path, info.modified, info.size});
    return path;
  }

  std::string add_fixture(const std::string& name) {
    return add(name,
               ok(platform::read_file(test::source_path("ruze-content/tests/fixtures/" + name))));
  }

  Candidates sync{.roots = Texts{dir / "Mano Bitės"}};
  std::unique_ptr<ContentIndexer> indexer = start(index, 20);
};

TEST_F(ContentDocuments, AreFoundByWordPrefixAndPhraseInEveryFormat) {
  Texts reports;
  for (const char* ending : {"-chromium.pdf", "-ghostscript.pdf", ".docx", ".html", ".odp", ".ods",
                             ".odt", ".pdf", ".pptx", ".rtf", ".xlsx"}) {
    reports.push_back(path_key(add_fixture(fmt::format("report{}", ending))));
  }
  add_fixture("encrypted.pdf");
  const std::string note = add("Užrašai.TXT", "Liepynė,\r\nir vėl LIEPYNĖ");
  indexer->send(sync);
  EXPECT_THAT(settled(*indexer), testing::FieldsAre(false, 0, 13, 1, 12, ""));

  for (const char* text : {"Ąžuolyno", "azuolyno", "ciobrel*", R"("zasys guzesi" Viržynas)",
                           R"("efficient workflow")"}) {
    EXPECT_EQ(found(text), reports) << text;
  }
  EXPECT_EQ(found(R"("gūžėsi žąsys")"), Texts{});

  const std::vector<ContentHit> hits = ok(index::duvoro(*index, "liepyne", 500));
  ASSERT_EQ(hits.size(), 12U);
  EXPECT_TRUE(std::ranges::is_sorted(hits, std::greater(), &ContentHit::score));
  EXPECT_GT(hits[0].score, hits[1].score);
  EXPECT_EQ(hits[0].display_path, note);
  EXPECT_EQ(hits[0].snippet, "Liepynė, ir vėl LIEPYNĖ");
  for (const ContentHit& hit : std::span(hits).subspan(1)) {
    EXPECT_THAT(hit.snippet, testing::StartsWith("…")) << hit.display_path;
    EXPECT_THAT(hit.snippet, testing::HasSubstr("Derlius Liepynė 42")) << hit.display_path;
  }

  // In the next run of the program only the document that gave no text is tried again.
  indexer.reset();
  open();
  indexer = start(index, 20);
  indexer->send(sync);
  EXPECT_THAT(settled(*indexer), testing::FieldsAre(false, 0, 1, 1, 12, ""));
}

// Seconds of work in a small file (8 in an optimised build, up to the deadline of 30 in others):
// every page runs the same long list of operators.
std::string long_pdf() {
  std::string operators;
  for (int n = 0; n < 500'000; ++n) operators += "q Q ";
  std::string pdf = fmt::format("%PDF-1.4\n1 0 obj <</Length {}>> stream\n{}\nendstream endobj\n",
                                operators.size(), operators);
  for (int page = 2; page < 10'000; ++page) {
    pdf += fmt::format("{} 0 obj <</Type /Page /Contents 1 0 R>> endobj\n", page);
  }
  return pdf;
}

TEST_F(ContentDocuments, ShutdownDoesNotWaitForALongPdf) {
  const std::string path = add("Long.pdf", long_pdf());
  indexer->send(sync);
  ASSERT_TRUE(test::eventually([&] { return indexer->status().current == path; }));

  // The worker looks at the cancel flag many times a second; the reader thread is left to end.
  const auto too_late = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  indexer->shutdown();
  EXPECT_TRUE(std::chrono::steady_clock::now() < too_late);
  EXPECT_THAT(indexer->status(), testing::FieldsAre(false, 0, 0, 0, 0, ""));
}

}  // namespace
}  // namespace ruze::content::indexer
