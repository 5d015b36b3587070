#include "app/updater/client/package.h"

#include <algorithm>

#include "app/updater/client/installation.h"
#include "app/updater/client/sha256.h"
#include "app/updater/client/signature.h"
#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-content/extract/zip.h"

namespace ruze::app::updater {
namespace {

namespace zip = content::zip;

// Before anything reads the bytes as an archive.
Result<> verify_bytes(std::string_view bytes, const Release& release,
                      std::string_view release_key) {
  if (bytes.size() != release.size) {
    return fail("it has {} bytes, but the feed says {}", bytes.size(), release.size);
  }
  if (sha256_hex(bytes) != release.sha256) return fail("its SHA-256 does not match the feed");
  if (release.signature.empty()) return fail("the feed gives no signature for it");
  if (!is_signed_by(bytes, release.signature, release_key)) {
    return fail("its signature does not verify with the maker's key");
  }
  return {};
}

// Every member becomes an ordinary file: one that claims to be a link is not made one.
Result<Package> unpack(std::string_view bytes) {
  const zip::ZipArchive archive = TRY(zip::open_archive(bytes));
  Package package;
  size_t room = MAX_PACKAGE_SIZE;
  for (const zip::ZipEntry& entry : archive.entries) {
    const std::string_view path = strip_trailing(entry.name, "/");
    if (!is_member_path(path)) return fail("unsafe member name {}", entry.name);
    const bool is_folder = path != entry.name;
    if (is_folder) continue;
    std::string content = TRY(zip::read_whole_entry(archive, entry, room));
    room -= content.size();
    (path == MANIFEST_FILE ? package.manifest : package.files[entry.name]) = std::move(content);
  }
  return package;
}

Result<> verify_content(const Package& package, const Release& release, const Manifest& installed) {
  if (package.manifest.empty()) return fail("{} is missing", MANIFEST_FILE);
  const Manifest found = TRY(with_context(parse_manifest(package.manifest), "{}", MANIFEST_FILE));
  if (found.version.text() != release.version.text() || found.system != installed.system ||
      found.program != installed.program) {
    return fail("it holds {} {} for {}", found.program, found.version.text(), found.system);
  }
  // The feed's word that it is newer is checked elsewhere, against what was installed then.
  if (!(found.version > installed.version)) {
    return fail("it holds {}, which is not newer than the installed {}", found.version.text(),
                installed.version.text());
  }
  if (!package.files.contains(found.program)) return fail("{} is missing", found.program);
  return {};
}

}  // namespace

Result<Package> open_package(std::string_view bytes, const Release& release,
                             const Manifest& installed, std::string_view release_key) {
  TRY(verify_bytes(bytes, release, release_key));
  Package package = TRY(unpack(bytes));
  TRY(verify_content(package, release, installed));
  return package;
}

}  // namespace ruze::app::updater
