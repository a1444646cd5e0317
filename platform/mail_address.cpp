// RFC 5322 mailbox reading in two layers: a lexer that cuts the text into the grammar's tokens
// (CFWS runs, dot-atom text, quoted strings, domain literals and the delimiters "<", ">", "@"),
// checking everything inside a token, and a parser that checks the order of the tokens. Each
// character is looked at a bounded number of times per pass and there are at most two passes
// (bare-address, then name-addr), so time is linear; comments nest by a counter, not by recursion.
#include "platform/mail_address.hpp"

#include <cstddef>
#include <string_view>

namespace platform {
namespace {

constexpr int kNoByte = -1;

bool is_wsp(int c) { return c == ' ' || c == '\t'; }
bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_vchar(int c) { return c >= 33 && c <= 126; }

// ALPHA / DIGIT / one of the symbols atext allows.
bool is_atext(int c) {
  constexpr std::string_view kSymbols = "!#$%&'*+-/=?^_`{|}~";
  if (is_alpha(c) || is_digit(c)) return true;
  return c > 0 && kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
}

// %d33 / %d35-91 / %d93-126: printable but DQUOTE and "\".
bool is_qtext(int c) { return is_vchar(c) && c != '"' && c != '\\'; }
// %d33-39 / %d42-91 / %d93-126: printable but "(", ")" and "\".
bool is_ctext(int c) { return is_vchar(c) && c != '(' && c != ')' && c != '\\'; }
// %d33-90 / %d94-126: printable but "[", "]" and "\".
bool is_dtext(int c) { return is_vchar(c) && c != '[' && c != ']' && c != '\\'; }

enum class Kind {
  kEnd,      // no text left
  kCfws,     // a run of comments and white space
  kText,     // 1*(atext / "."): an atom, or a dot-atom-text once its dots are checked
  kQuoted,   // a quoted-string's DQUOTE ... DQUOTE
  kLiteral,  // a domain-literal's "[" ... "]"
  kLess,
  kGreater,
  kAt,
  kBad,  // anything the grammar has no place for, or a token broken inside
};

struct Token {
  Kind kind = Kind::kEnd;
  std::size_t begin = 0;
  std::size_t end = 0;
  // For kCfws: how many CFWS productions the run needs at least, less one (see lex_cfws).
  std::size_t extra_folds = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token next() {
    Token token;
    token.begin = pos_;
    const int c = at(pos_);
    if (c == kNoByte) {
      token.kind = Kind::kEnd;
    } else if (is_wsp(c) || c == '\r' || c == '\n' || c == '(') {
      token.kind = lex_cfws(token.extra_folds) ? Kind::kCfws : Kind::kBad;
    } else if (is_atext(c) || c == '.') {
      while (is_atext(at(pos_)) || at(pos_) == '.') ++pos_;
      token.kind = Kind::kText;
    } else if (c == '"') {
      token.kind = lex_delimited('"', is_qtext, true) ? Kind::kQuoted : Kind::kBad;
    } else if (c == '[') {
      token.kind = lex_delimited(']', is_dtext, false) ? Kind::kLiteral : Kind::kBad;
    } else if (c == '<' || c == '>' || c == '@') {
      ++pos_;
      token.kind = c == '<' ? Kind::kLess : c == '>' ? Kind::kGreater : Kind::kAt;
    } else {
      token.kind = Kind::kBad;
    }
    token.end = pos_;
    return token;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;

  // The byte at i as 0-255, or kNoByte past the text: the only way the lexer reads the text.
  int at(std::size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : kNoByte; }

  // One maximal run of WSP and folds (CRLF followed by WSP) from pos_; counts its folds. False
  // on a CR or LF that is not part of a fold. A run never ends in a CRLF: the WSP must follow.
  bool lex_white(std::size_t& folds) {
    folds = 0;
    for (;;) {
      const int c = at(pos_);
      if (is_wsp(c)) {
        ++pos_;
      } else if (c == '\r' && at(pos_ + 1) == '\n' && is_wsp(at(pos_ + 2))) {
        ++folds;
        pos_ += 3;
      } else if (c == '\r' || c == '\n') {
        return false;
      } else {
        return true;
      }
    }
  }

  // A quoted-pair at pos_ ("\" then VCHAR or WSP), stepped over.
  bool lex_quoted_pair() {
    const int quoted = at(pos_ + 1);
    if (!is_vchar(quoted) && !is_wsp(quoted)) return false;
    pos_ += 2;
    return true;
  }

  // A comment from its "(" to the matching ")": ctext, quoted-pairs and nested comments, with
  // FWS (one fold at most per run of white space) between them.
  bool lex_comment() {
    std::size_t depth = 0;
    for (;;) {
      const int c = at(pos_);
      if (c == '(') {
        ++depth;
        ++pos_;
      } else if (c == ')') {
        ++pos_;
        if (--depth == 0) return true;
      } else if (c == '\\') {
        if (!lex_quoted_pair()) return false;
      } else if (is_wsp(c) || c == '\r' || c == '\n') {
        std::size_t folds = 0;
        if (!lex_white(folds) || folds > 1) return false;
      } else if (is_ctext(c)) {
        ++pos_;
      } else {
        return false;  // the text's end inside the comment, or a byte no comment holds
      }
    }
  }

  // A run of comments and FWS. One CFWS production holds at most one fold per run of white space
  // between its comments; a run of white space with n > 1 folds needs n - 1 more productions meeting
  // there. extra_folds is the sum of those, so the run fits where k CFWS meet when extra_folds < k.
  bool lex_cfws(std::size_t& extra_folds) {
    extra_folds = 0;
    for (;;) {
      const int c = at(pos_);
      if (c == '(') {
        if (!lex_comment()) return false;
      } else if (is_wsp(c) || c == '\r' || c == '\n') {
        std::size_t folds = 0;
        if (!lex_white(folds)) return false;
        if (folds > 1) extra_folds += folds - 1;
      } else {
        return true;
      }
    }
  }

  // A quoted string or domain literal from its opening character to `close`: content bytes, FWS
  // (one fold at most per run) and, in quoted strings only, quoted-pairs.
  bool lex_delimited(int close, bool (*content)(int), bool quoted_pairs) {
    ++pos_;
    for (;;) {
      const int c = at(pos_);
      if (c == close) {
        ++pos_;
        return true;
      }
      if (c == '\\' && quoted_pairs) {
        if (!lex_quoted_pair()) return false;
      } else if (is_wsp(c) || c == '\r' || c == '\n') {
        std::size_t folds = 0;
        if (!lex_white(folds) || folds > 1) return false;
      } else if (content(c)) {
        ++pos_;
      } else {
        return false;
      }
    }
  }
};

// A dot-atom-text: atext runs joined by single dots, none at either end.
bool is_dot_atom_text(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  return text.find("..") == std::string_view::npos;
}

// A token's text as written, less the CRLF of each fold (which the lexer allowed only there).
void append_unfolded(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      ++i;  // the LF; the WSP after it stays
      continue;
    }
    out += text[i];
  }
}

// A quoted string's meaning: the content between the quotes, quoted-pairs read as the character
// they quote, folds unfolded.
void append_quoted_content(std::string& out, std::string_view quoted) {
  const std::string_view content = quoted.substr(1, quoted.size() - 2);
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\\') {
      ++i;  // the lexer saw a character after every "\"
      out += content[i];
    } else if (content[i] == '\r') {
      ++i;
    } else {
      out += content[i];
    }
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text), lexer_(text) { advance(); }

  // [CFWS] bare-address, the whole text.
  std::optional<MailAddress> bare_address_form() {
    MailAddress result;
    if (!skip_cfws(1) || !bare_address(result.address) || token_.kind != Kind::kEnd) return std::nullopt;
    return result;
  }

  // [display-name] angle-addr, the whole text.
  std::optional<MailAddress> name_addr_form() {
    MailAddress result;
    if (!skip_cfws(1)) return std::nullopt;
    // Every word brings its own [CFWS] on both sides, so two productions meet between words and
    // between the last word and the angle-addr's own [CFWS].
    bool blank_before = false;
    while (token_.kind == Kind::kQuoted ||
           (token_.kind == Kind::kText && token_text().find('.') == std::string_view::npos)) {
      if (blank_before) result.display_name += ' ';
      if (token_.kind == Kind::kQuoted) {
        append_quoted_content(result.display_name, token_text());
      } else {
        result.display_name += token_text();
      }
      advance();
      blank_before = token_.kind == Kind::kCfws;
      if (!skip_cfws(2)) return std::nullopt;
    }
    if (token_.kind != Kind::kLess) return std::nullopt;
    advance();
    if (!skip_cfws(1) || !bare_address(result.address) || token_.kind != Kind::kGreater) return std::nullopt;
    advance();
    if (!skip_cfws(1) || token_.kind != Kind::kEnd) return std::nullopt;
    return result;
  }

 private:
  std::string_view text_;
  Lexer lexer_;
  Token token_;

  void advance() { token_ = lexer_.next(); }
  std::string_view token_text() const { return text_.substr(token_.begin, token_.end - token_.begin); }

  // Steps over a CFWS token where `meeting` optional CFWS productions meet; false when the run
  // holds more folds than they can.
  bool skip_cfws(std::size_t meeting) {
    if (token_.kind != Kind::kCfws) return true;
    if (token_.extra_folds >= meeting) return false;
    advance();
    return true;
  }

  // local-part "@" domain, each side with its own [CFWS] (the local part's leading one is the
  // caller's), appended to out without the CFWS.
  bool bare_address(std::string& out) {
    if (token_.kind == Kind::kQuoted || (token_.kind == Kind::kText && is_dot_atom_text(token_text()))) {
      append_unfolded(out, token_text());
    } else {
      return false;
    }
    advance();
    if (!skip_cfws(1) || token_.kind != Kind::kAt) return false;
    out += '@';
    advance();
    if (!skip_cfws(1)) return false;
    if (token_.kind == Kind::kLiteral || (token_.kind == Kind::kText && is_dot_atom_text(token_text()))) {
      append_unfolded(out, token_text());
    } else {
      return false;
    }
    advance();
    return skip_cfws(1);
  }
};

}  // namespace

std::optional<MailAddress> parse_mailbox(std::string_view text) {
  // The two forms never both match: only a name-addr holds "<".
  if (auto bare = Parser(text).bare_address_form()) return bare;
  return Parser(text).name_addr_form();
}

}  // namespace platform
