// libFuzzer target for the request decoding of every backend operation: the first byte picks
// the operation, the rest is the request body as the server receives it. Beyond what
// AddressSanitizer and UBSan catch, a body that decodes must survive its own encoding: the
// record written out again reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "wire/records.hpp"

namespace {

template <class Record>
void decode_and_round_trip(std::string_view body) {
  const wire::Parsed<Record> parsed = wire::decode_text<Record>(body);
  if (!parsed) {
    if (parsed.error().field.empty()) {
      std::fprintf(stderr, "wire decode failed without naming a field\n");
      std::abort();
    }
    return;
  }
  const wire::Parsed<Record> again = wire::decode_text<Record>(wire::encode(*parsed).dump());
  if (!again || !(*again == *parsed)) {
    std::fprintf(stderr, "wire record does not read back as itself\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 7) {
    case 0:
      decode_and_round_trip<wire::LoginWithCustomIDRequest>(body);
      break;
    case 1:
      decode_and_round_trip<wire::GetPlayerProfileRequest>(body);
      break;
    case 2:
      decode_and_round_trip<wire::UpdateUserTitleDisplayNameRequest>(body);
      break;
    case 3:
      decode_and_round_trip<wire::UpdatePlayerStatisticsRequest>(body);
      break;
    case 4:
      decode_and_round_trip<wire::GetLeaderboardRequest>(body);
      break;
    case 5:
      decode_and_round_trip<wire::GetLeaderboardAroundPlayerRequest>(body);
      break;
    default:
      decode_and_round_trip<wire::GetAccountInfoRequest>(body);
      break;
  }
  return 0;
}
