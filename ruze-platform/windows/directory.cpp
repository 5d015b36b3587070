#include "ruze-platform/directory.h"

#include <cstring>
#include <memory>

#include "ruze-platform/path.h"
#include "ruze-platform/volume_hold.h"
#include "ruze-platform/volume_use.h"
#include "ruze-platform/windows/file_handle.h"

namespace ruze::platform {
namespace {

// FILE_CS_FLAG_CASE_SENSITIVE_DIR, which the headers lack.
constexpr ULONG CASE_SENSITIVE_DIR = 0x1;

struct CloseSearch {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, CloseSearch>;

Result<Search> find_first(const std::wstring& pattern, WIN32_FIND_DATAW& found) {
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return fail(last_os_error());
  return Search(search);
}

std::string pack(std::wstring_view path) {
  return {reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t)};
}

std::wstring unpack(std::string_view bytes) {
  std::wstring path(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(path.data(), bytes.data(), bytes.size());
  return path;
}

// The plain form has a length limit, which counts the terminating zero, and Windows strips the
// dots and blanks that end its names.
std::wstring join_wide(std::wstring folder, std::wstring_view name) {
  if (!folder.ends_with(L'\\')) folder += L'\\';
  folder += name;
  const bool is_plain =
      folder.size() < MAX_PLAIN_PATH && !name.ends_with(L'.') && !name.ends_with(L' ');
  return is_plain ? folder : extended_path(folder);
}

// A file as Windows describes it. The tag means something only on a reparse point.
struct Described {
  FileInfo info;
  DWORD reparse_tag = 0;

  bool can_be_entered() const {
    const bool is_reparse_point = (info.attributes & attribute::ReparsePoint) != 0;
    return info.is_dir() && !(is_reparse_point && IsReparseTagNameSurrogate(reparse_tag));
  }
};

Described describe(const WIN32_FIND_DATAW& found) {
  return {to_file_info(found), found.dwReserved0};
}

Result<Described> describe(const Handle& handle) {
  const FileInfo info = TRY(handle_info(handle));
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (info.attributes & attribute::ReparsePoint) {
    TRY(checked(
        GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag)));
  }
  return Described{info, tag.ReparseTag};
}

Result<Described> describe(std::string_view path) {
  const Result<Handle> handle = open_handle(
      path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle) return describe(*handle);
  const uint32_t code = handle.error().os_code();
  if (code != os_code::SharingViolation && code != os_code::AccessDenied) {
    return fail(handle.error());
  }
  const std::wstring wide = TRY(to_wide_path(path));
  WIN32_FIND_DATAW found{};
  TRY(find_first(wide, found));
  return describe(found);
}

}  // namespace

Result<Folder> Folder::at(std::string_view path) {
  const std::wstring wide = TRY(to_wide_argument(path));
  const std::wstring full = TRY(full_path(wide));
  return Folder(pack(full), drive_letter_of(from_wide(full)));
}

Result<> Folder::list(const std::function<bool(DirEntry&&)>& visit) const {
  const VolumeUse use = TRY(VolumeUse::enter(volume_));
  const std::wstring path = unpack(native_);
  WIN32_FIND_DATAW found{};
  const Result<Search> search = find_first(join_wide(path, L"*"), found);
  if (!search) {
    // The root of an empty drive has not even "." to find.
    const bool is_empty = search.error().os_code() == os_code::FileNotFound &&
                          GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    return is_empty ? Result<>() : fail(search.error());
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const Described file = describe(found);
    DirEntry entry{from_wide(name), file.info};
    if (file.can_be_entered()) entry.contents = Folder(pack(join_wide(path, name)), volume_);
    if (!visit(std::move(entry))) break;
  } while (FindNextFileW(search->get(), &found));
  return {};
}

Result<bool> Folder::ignores_case() const {
  const VolumeUse use = TRY(VolumeUse::enter(volume_));
  std::wstring path = unpack(native_);
  if (path.size() >= MAX_PLAIN_PATH) path = extended_path(path);
  const Handle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return fail(last_os_error());
  FILE_CASE_SENSITIVE_INFO answer{};
  // Refused by systems before 1803 and by file systems without the flag, which have no folders
  // that tell letter case apart.
  const bool asked =
      GetFileInformationByHandleEx(folder.get(), FileCaseSensitiveInfo, &answer, sizeof answer);
  return !asked || (answer.Flags & CASE_SENSITIVE_DIR) == 0;
}

Result<DirEntry> examine(std::string_view path) {
  const VolumeUse use = TRY(VolumeUse::enter(path));
  const Described file = TRY(describe(path));
  DirEntry entry{std::string(file_name(path)), file.info};
  if (file.can_be_entered()) entry.contents = TRY(Folder::at(path));
  return entry;
}

Result<std::string> long_path(std::string_view path) {
  const VolumeUse use = TRY(VolumeUse::enter(path));
  const std::wstring wide = TRY(to_wide_path(path));
  // The length without the terminating zero, or the room needed with it when that is short.
  const auto found = read_wide_text([&](wchar_t* buffer, DWORD capacity) {
    return GetLongPathNameW(wide.c_str(), buffer, capacity);
  });
  if (!found) return fail(last_os_error());
  return program_path(from_wide(*found));
}

}  // namespace ruze::platform
