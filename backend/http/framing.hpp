// Checks of a request's framing that the HTTP parser lets through. When a server and a proxy
// in front of it could read a request's length differently, its body could pass for a second
// request ("request smuggling"), so such requests are refused and their connection closed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace backend::http {

// Where the header block (request line and fields) ends: the offset just past its blank
// line, or empty while it is incomplete.
std::optional<std::size_t> header_block_end(std::string_view received);

// A field line that starts with a space or tab continues the one before (obsolete line
// folding); HTTP/1.1 servers must refuse it.
bool has_folded_line(std::string_view header_block);

// Why the framing fields cannot be trusted, or empty when they can: a Transfer-Encoding whose
// last coding is not chunked, or a Transfer-Encoding beside a Content-Length. The parser itself
// refuses a chunked Transfer-Encoding after a Content-Length and repeated chunked codings.
std::optional<std::string> framing_fault(std::optional<std::string_view> transfer_encoding,
                                         bool has_content_length);

}  // namespace backend::http
