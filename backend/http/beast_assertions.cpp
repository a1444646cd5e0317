// Boost's assertion handler for the server's HTTP code (http_server.cpp is built with
// BOOST_ENABLE_ASSERT_DEBUG_HANDLER, so builds without NDEBUG call this and optimised builds
// check nothing, as before). Boost 1.74's chunk parser asserts that a read holding the start of
// the last chunk holds all five of its bytes; a client sending it a byte at a time stopped the
// server there, though the parser's code then rightly asks for more (the check was corrected
// upstream later). That one check is let pass; every other failed assertion stops the program.
#include <boost/assert.hpp>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace boost {

void assertion_failed_msg(char const* expr, char const* msg, char const* function, char const* file, long line) {
  if (std::string_view(expr) == "n >= 5" && std::string_view(function).find("parse_chunk_header") != std::string_view::npos)
    return;
  std::fprintf(stderr, "%s:%ld: %s: assertion %s failed%s%s\n", file, line, function, expr, msg != nullptr ? ": " : "",
               msg != nullptr ? msg : "");
  std::abort();
}

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
  assertion_failed_msg(expr, nullptr, function, file, line);
}

}  // namespace boost
