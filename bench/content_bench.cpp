// The content index: indexing a folder of text documents, and searching it.

#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "bench/measure.h"
#include "ruze-base/panic.h"
#include "ruze-content/index/indexer.h"
#include "ruze-content/index/query.h"
#include "ruze-platform/file.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::content {
namespace {

using test::ok;

constexpr size_t DOCUMENTS = 20'000;
constexpr size_t DOCUMENT_SIZE = 10'000;
constexpr size_t VOCABULARY = 100'000;
constexpr size_t SEARCH_LIMIT = 500;       // what the search command asks for
constexpr char RARE_WORD[] = "ąžuolynas";  // in every hundredth document
constexpr char COMMON_WORD[] = "visur";    // in all of them

std::vector<std::string> make_vocabulary(std::mt19937& random) {
  constexpr std::string_view SYLLABLES[] = {"ka",  "ri", "mo", "te",  "su", "ly", "ša",
                                            "ven", "dė", "o",  "pa",  "ni", "gu", "be",
                                            "ta",  "ži", "is", "ras", "ju", "e"};
  std::vector<std::string> words(VOCABULARY);
  for (size_t rank = 0; rank < VOCABULARY; ++rank) {
    for (size_t count = (rank < 50 ? 1 : 3) + random() % 3; count > 0; --count) {
      words[rank] += SYLLABLES[random() % std::size(SYLLABLES)];
    }
  }
  return words;
}

// As in real text, a word is about as frequent as one over its rank.
Candidates write_documents(const test::TempDir& dir) {
  std::mt19937 random(1);
  const std::vector<std::string> words = make_vocabulary(random);
  std::uniform_real_distribution<double> exponent;
  Candidates sync{.roots = std::vector{dir / "Documents"}};
  for (size_t n = 0; n < DOCUMENTS; ++n) {
    std::string text = COMMON_WORD;
    while (text.size() < DOCUMENT_SIZE) {
      text += random() % 12 == 0 ? ".\n" : " ";
      text += words[static_cast<size_t>(std::pow(VOCABULARY, exponent(random))) - 1];
    }
    if (n % 100 == 0) text.insert(text.find(' ', random() % 5000), fmt::format(" {}", RARE_WORD));
    const std::string name = fmt::format(R"(Documents\Folder {}\Document {}.txt)", n / 200, n);
    sync.items.push_back({dir.write(name, text), 1, text.size()});
  }
  return sync;
}

double sync_ms(const std::shared_ptr<index::ContentIndex>& database, const Candidates& sync) {
  const double elapsed = bench::time_ms([&] {
    const auto running = indexer::start(database, 20);
    running->send(sync);
    (void)test::eventually([&] { return !running->status().running; }, std::chrono::hours(1));
  });
  if (database->docs != DOCUMENTS) throw std::runtime_error("documents are missing");
  return elapsed;
}

// The least that SQLite needs: the texts are in memory already, and there is one transaction.
double bare_loop_ms(const std::string& folder, const Candidates& sync) {
  std::vector<std::string> texts;
  texts.reserve(DOCUMENTS);
  for (const ContentCandidate& doc : sync.items) texts.push_back(ok(platform::read_file(doc.path)));
  const auto database = ok(index::open(folder));
  const auto writer = database->writer.lock();
  return bench::time_ms([&] {
    ok(writer->execute("BEGIN"));
    auto insert = ok(writer->prepare("INSERT INTO docs(rowid, body) VALUES(?1, ?2)"));
    int64_t id = 0;
    for (const std::string& text : texts) ok(insert.run(++id, text));
    ok(writer->execute("COMMIT"));
  });
}

double search_ms(index::ContentIndex& database, std::string_view word, size_t matches) {
  return bench::median_ms(21, [&] {
    if (ok(index::matching_paths(database, word)).size() != matches ||
        ok(index::duvoro(database, word, SEARCH_LIMIT)).size() != std::min(matches, SEARCH_LIMIT)) {
      throw std::runtime_error("wrong number of hits");
    }
  });
}

double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word && word != "VmHWM:";) {
  }
  double kilobytes = 0;
  status >> kilobytes;
  return kilobytes / 1024;
}

void measure() {
  bench::heading("Content index, 20,000 text documents of 10 KB");
  const test::TempDir dir;
  const Candidates sync = write_documents(dir);
  const auto database = ok(index::open(dir / "indexed"));

  double indexing = sync_ms(database, sync);
  const double unchanged = sync_ms(database, sync);
  const double rare = search_ms(*database, RARE_WORD, DOCUMENTS / 100);
  const double common = search_ms(*database, COMMON_WORD, DOCUMENTS);
  const double memory = peak_memory_mb();  // before the bare loop holds all of the texts at once
  double bare = bare_loop_ms(dir / "bare", sync);
  // Each side once more, and the better time of each: the other programs of the machine, and the
  // documents just written still on their way to the disk, weigh on whichever runs at the time.
  indexing = std::min(indexing, sync_ms(ok(index::open(dir / "indexed again")), sync));
  bare = std::min(bare, bare_loop_ms(dir / "bare again", sync));

  bench::report("indexing (the better of two)", indexing, "ms");
  bench::report("a full sync without changes", unchanged, "ms");
  bench::report_at_most("a word in 1 % of them: paths and ranked snippets", rare, 16, "ms");
  bench::report("a word in all of them", common, "ms");
  bench::report("peak memory", memory, "MB");
  bench::report("a bare loop of inserts (the better of two)", bare, "ms");
  bench::report_at_most("indexing / bare loop", indexing / bare, 1.5, "times");
}

}  // namespace
}  // namespace ruze::content

int main() {
  ruze::bench::configure_as_the_program();
  return ruze::catch_panic("the measurement", ruze::content::measure) ? 0 : 1;
}
