// Every way in which the scan of a damaged volume may explain itself, when the volume's bytes are
// all there is to blame.
#pragma once

#include <regex>
#include <string>

namespace ruze::fs::test {

// True only if the whole message is known, with at most one of the two prefixes. Errors of the
// system or of the journal do not match, so a caller can tell them from damage. A new or reworded
// message of the scan has to be entered here as well.
inline bool is_scan_error(const std::string& message) {
  // Static, so the pattern is compiled once. The pieces join into one pattern, whose main group
  // opens on the first line and closes on the last.
  static const std::regex known(
      R"(^(reading boot sector: |reading \$MFT extension record \d+: )?()"
      R"(not an NTFS volume|invalid bytes per sector \d+|invalid sectors per cluster (0x[0-9a-f]+|\d+))"
      R"(|cluster size \d+ too large|invalid clusters per MFT record 0)"
      R"(|invalid MFT record size exponent \d+|unsupported MFT record size \d+)"
      R"(|invalid \$MFT cluster 0|\$MFT location beyond end of volume)"
      R"(|runlist longer than the volume|run at cluster \d+ \(\+\d+\) lies beyond the end of the volume)"
      R"(|\$MFT runlist gap at VCN \d+ \(next extent starts at \d+\)|\$MFT runlist overflow)"
      R"(|\$MFT data size missing|not a FILE record|truncated \$ATTRIBUTE_LIST runlist)"
      R"(|bad \$ATTRIBUTE_LIST|truncated \$DATA header|truncated \$DATA runlist)"
      R"(|corrupt runlist at byte \d+|zero-length run in runlist|runlist LCN overflow)"
      R"(|negative LCN in runlist|unexpected end of volume at offset \d+|read offset overflow)"
      R"(|read too large|virtual cluster \d+ is not mapped by the runlist|\$MFT record 0 is corrupt)"
      R"(|\$MFT has no data runs|\$MFT attribute list too large \(\d+ bytes\))"
      R"(|\$MFT extension record number out of range|\$MFT extension record \d+ is corrupt)$)");
  return std::regex_match(message, known);
}

}  // namespace ruze::fs::test
