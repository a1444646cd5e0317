// libFuzzer target for platform::parse_mailbox. Beyond what AddressSanitizer and UBSan catch
// (the parser reads only its own view, here a block of exactly the input's size), every
// accepted mailbox must keep its meaning when written out again:
//   - its address alone, and between angle brackets, is the same address with no name;
//   - its display name quoted again before the angle-addr reads back as the same name;
//   - blanks and comments added around it change nothing;
//   - address and name hold printable ASCII and blanks only (no CR, LF or control character).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mail_address.hpp"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "mail address property broken: %s\n", what);
  std::abort();
}

bool printable_or_blank(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != ' ' && byte != '\t' && (byte < 33 || byte > 126)) return false;
  }
  return true;
}

// A quoted-string whose content is text: DQUOTE and "\" as quoted-pairs.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<platform::MailAddress> parsed = platform::parse_mailbox(text);
  if (!parsed) return 0;

  const platform::MailAddress bare{parsed->address, ""};
  require(printable_or_blank(parsed->address), "address holds a byte outside VCHAR and WSP");
  require(printable_or_blank(parsed->display_name), "display name holds a byte outside VCHAR and WSP");
  require(platform::parse_mailbox(parsed->address) == bare, "address does not read back as itself");
  require(platform::parse_mailbox("<" + parsed->address + ">") == bare,
          "address between angle brackets does not read back as itself");
  require(platform::parse_mailbox(quote(parsed->display_name) + " <" + parsed->address + ">") ==
              platform::MailAddress{parsed->address, parsed->display_name},
          "display name quoted again does not read back as itself");
  require(platform::parse_mailbox(" (x (y)) " + std::string(text) + "\t(z) ") == parsed,
          "comments and blanks around the mailbox change it");
  return 0;
}
