/*
 * Turns the segment URL parser into a yes-or-no check and pairs it with IsCaptureFile.
 */
#include "virtual_pc/network/host_checks.h"

#include "virtual_pc/network/pcap_capture.h"
#include "virtual_pc/network/segment_url.h"

namespace lan_board {
namespace {

bool IsSegmentUrl(const std::string& url, std::string* problem) {
  // The split URL is dropped; on false, *problem is already set.
  return ParseSegmentUrl(url, problem).has_value();
}

}  // namespace

BoardHostChecks NetworkHostChecks() { return {IsSegmentUrl, IsCaptureFile}; }

}  // namespace lan_board
