// Writes NTFS structures by hand, for the shapes that no real tool would make.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ruze-fs/ntfs/file_record.h"
#include "ruze-fs/usn/records.h"

namespace ruze::fs::test {

inline constexpr size_t RECORD_SIZE = 1024;  // also the size of a cluster

template <class Number>
void put(std::string& bytes, size_t offset, Number value) {
  std::memcpy(&bytes.at(offset + sizeof value - 1) + 1 - sizeof value, &value, sizeof value);
}

// Two sectors to a cluster, and the table at cluster 4.
std::string boot_sector();

std::string resident(uint32_t type, std::string_view value);
std::string non_resident(uint32_t type, std::string_view mapping_pairs, uint64_t data_size,
                         uint64_t starting_vcn = 0);
std::string standard_information(int64_t created, int64_t modified, uint32_t attributes);
std::string file_name(std::string_view name, uint64_t parent = 5,
                      ntfs::NameSpace name_space = ntfs::NameSpace::Win32, uint64_t size = 0);
std::string attribute_list_entry(uint64_t starting_vcn, uint64_t record);

// As on disk. Flag 1 is "in use", 2 "folder".
std::string file_record(const std::string& attributes, uint16_t flags = 1, uint64_t base = 0);

// The boot sector and a table of 64 records in one run. Record 0 is made unless it is given.
std::string volume_image(const std::vector<std::pair<size_t, std::string>>& records);

std::string journal_record(const usn::UsnRecord& record, uint16_t version = 2);

}  // namespace ruze::fs::test
