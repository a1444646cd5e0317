/*
 * Examines raw header bytes and framing fields without changing them. header_block_end finds how
 * far the block reaches, has_folded_line scans such a block, and framing_fault judges the fields
 * once they are parsed.
 */
#include "backend/http/framing.hpp"

#include <cctype>

namespace backend::http {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must be
    // cast first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> header_block_end(std::string_view received) {
  // Empty lines before the request line are allowed (RFC 9112 §2.2) and end nothing.
  std::size_t start = 0;
  while (received.substr(start, 2) == "\r\n") start += 2;
  // Starting past the leading empty lines keeps them from matching as the end. For "\r\nGET /
  // HTTP/1.1\r\n\r\n" the search starts at 2, matches at 16 and the answer is 20.
  std::size_t end = received.find("\r\n\r\n", start);
  if (end == std::string_view::npos) return std::nullopt;
  return end + 4;
}

bool has_folded_line(std::string_view header_block) {
  std::size_t start = 0;
  while (header_block.substr(start, 2) == "\r\n") start += 2;
  for (std::size_t at = header_block.find('\n', start); at != std::string_view::npos;
       at = header_block.find('\n', at + 1)) {
    // A newline in the last position has no byte after it to look at.
    if (at + 1 < header_block.size() && (header_block[at + 1] == ' ' || header_block[at + 1] == '\t'))
      return true;
  }
  return false;
}

std::optional<std::string> framing_fault(std::optional<std::string_view> transfer_encoding,
                                         bool has_content_length) {
  if (!transfer_encoding) return std::nullopt;
  if (has_content_length) return std::string("both Transfer-Encoding and Content-Length");
  std::string_view codings = *transfer_encoding;
  std::size_t comma = codings.rfind(',');
  // Only the last coding counts: "gzip, chunked" leaves " chunked", trimmed to "chunked", and
  // passes, while "chunked, gzip" is refused.
  std::string_view last = trimmed(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
  if (!same_letters(last, "chunked")) return "a Transfer-Encoding that does not end in chunked";
  return std::nullopt;
}

}  // namespace backend::http
