// Mail addresses as RFC 5322 writes them: one mailbox (section 3.4) read from text, a pure
// function with no state and no allocation beyond the result.
//
// Accepted, as RFC 5322 sections 3.2 and 3.4 define them:
//   mailbox        = name-addr / bare-address
//   name-addr      = [display-name] angle-addr
//   angle-addr     = [CFWS] "<" bare-address ">" [CFWS]
//   display-name   = phrase, phrase = 1*word, word = atom / quoted-string
//   bare-address   = local-part "@" domain
//   local-part     = dot-atom / quoted-string
//   domain         = dot-atom / domain-literal
//   dot-atom       = [CFWS] 1*atext *("." 1*atext) [CFWS]
//   quoted-string  = [CFWS] DQUOTE *([FWS] qcontent) [FWS] DQUOTE [CFWS], qcontent = qtext / quoted-pair
//   quoted-pair    = "\" (VCHAR / WSP)
//   domain-literal = [CFWS] "[" *([FWS] dtext) [FWS] "]" [CFWS]
//   comment        = "(" *([FWS] ccontent) [FWS] ")", ccontent = ctext / quoted-pair / comment
//   CFWS           = (1*([FWS] comment) [FWS]) / FWS
//   FWS            = ([*WSP CRLF] 1*WSP)
// CFWS goes exactly where these productions put it and nowhere else (never around the dots of a
// dot-atom). One FWS holds at most one fold, so a run of white space inside a comment, quoted
// string or domain literal, or between two comments, holds at most one CRLF; where two optional
// CFWS meet (between two words of a display-name, or its last word and "<") one run may hold two.
// Comments nest to any depth (they are counted, not recursed into). An empty quoted local part
// (""@example.com) and an empty domain literal ([]) are grammatical and accepted.
//
// Refused:
//   - every obsolete form of section 4: obs-local-part and obs-domain (CFWS around the dots,
//     "john . doe@example . com", or quoted words among them, jane."doe"@example.com),
//     obs-phrase ("." in a display name: "J. Doe <j@example.com>"), obs-angle-addr with its
//     obs-route ("<@relay:j@example.com>"), obs-dtext (quoted-pairs in a domain literal),
//     obs-qtext, obs-ctext and obs-qp (control characters, quoted or not), obs-FWS (more folds
//     in one run of white space than the productions above allow);
//   - groups and address lists (section 3.4's group, mailbox-list, address-list): one mailbox only;
//   - line folding is accepted only as FWS has it: CRLF immediately followed by at least one
//     space or tab. A bare CR, a bare LF and a CRLF not followed by WSP (a trailing newline
//     included) are refused wherever they stand;
//   - any byte of 128 or more: 8-bit and UTF-8 text (RFC 6532) is refused in atoms, quoted
//     strings, comments and domain literals alike; NUL and every other control character but HTAB
//     are refused too.
// Only the syntax is checked: no length limits (RFC 5321's are the transport's), no check that a
// domain is a host name or that a literal is an IP address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct MailAddress {
  // The bare-address: local-part "@" domain, with every CFWS and FWS outside quoted strings and
  // domain literals removed. A quoted local part keeps its quotes and quoted-pairs as written and a
  // domain literal its brackets; folds inside them are unfolded (their CRLF dropped, the WSP kept).
  std::string address;
  // The name-addr's display-name, empty for a bare bare-address or an angle-addr without one: its
  // words in order, comments dropped, each run of CFWS between two words folded into one space;
  // a quoted word gives its content without the quotes, quoted-pairs read as the character they
  // quote, folds unfolded.
  std::string display_name;

  bool operator==(const MailAddress&) const = default;
};

// A mailbox: an bare-address, or a name-addr (optional display-name, then "<" bare-address ">"), each
// with CFWS where the grammar allows it (before and after). Nothing when the text is not one.
// Time is linear in text.size(); nothing outside the view is read.
std::optional<MailAddress> parse_mailbox(std::string_view text);

}  // namespace platform
