/*
 * Checks a typed name and derives its comparison key with ICU. Both entry points decode the UTF-8,
 * normalise to NFC, trim and then call key_of, so a claimed name and a stored one with the same
 * text get the same key. Only read_display_name judges the text; stored_name_key takes it as it
 * is. Bad input comes back as a NameFault, while a failure inside ICU is thrown as a
 * runtime_error.
 */
#include "backend/names/display_name.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace backend::names {
namespace {

struct SpoofCloser {
  void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// The ICU objects are immutable once made; uspoof_getSkeleton is safe from many threads.
const USpoofChecker& spoof_checker() {
  // Opened on the first call and shared from then on; the language runs this initialiser once even
  // when threads race. If it throws, the next call tries again.
  static const std::unique_ptr<USpoofChecker, SpoofCloser> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USpoofChecker, SpoofCloser> made(uspoof_open(&status));
    if (U_FAILURE(status)) throw std::runtime_error(std::string("uspoof_open: ") + u_errorName(status));
    return made;
  }();
  return *checker;
}

const icu::Normalizer2& nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("NFC: ") + u_errorName(status));
  return *normalizer;
}

bool is_blank(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

bool is_control(UChar32 c) {
  std::int8_t type = u_charType(c);
  return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Drawn as nothing: format characters and the default ignorables (which also hold fillers
// such as U+3164 that are letters by category).
bool is_invisible(UChar32 c) {
  return u_charType(c) == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

std::optional<icu::UnicodeString> from_utf8(std::string_view utf8) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  // fromUTF8 turns ill-formed bytes into U+FFFD: well-formed input never grows one it lacked.
  std::string back;
  text.toUTF8String(back);
  // A U+FFFD that was really typed encodes back to the same bytes and passes; only replaced bytes
  // make the two differ.
  if (back != utf8) return std::nullopt;
  return text;
}

icu::UnicodeString normalized(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = nfc().normalize(text, status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("NFC: ") + u_errorName(status));
  return out;
}

icu::UnicodeString trimmed(const icu::UnicodeString& text) {
  std::int32_t begin = 0;
  std::int32_t end = text.length();
  while (begin < end && is_blank(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
  while (end > begin) {
    // Steps back a whole code point, so a character stored as two UTF-16 units is tested whole and
    // never cut in half.
    std::int32_t last = text.moveIndex32(end, -1);
    if (!is_blank(text.char32At(last))) break;
    end = last;
  }
  return icu::UnicodeString(text, begin, end - begin);
}

// The order matters: folding first makes the skeleton see one case, and invisible characters go
// before it so they cannot keep two names apart. For example B0b folds to b0b, its skeleton turns
// the zero into a capital O, and the last fold gives bob, the key of Bob as well.
std::string key_of(const icu::UnicodeString& shown) {
  icu::UnicodeString folded(shown);
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  icu::UnicodeString visible;
  for (std::int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
    UChar32 c = folded.char32At(i);
    if (!is_invisible(c)) visible.append(c);
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString skeleton;
  uspoof_getSkeletonUnicodeString(&spoof_checker(), 0, visible, skeleton, &status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("skeleton: ") + u_errorName(status));
  // The skeleton may bring back capitals (its prototypes are not all lower case).
  skeleton.foldCase(U_FOLD_CASE_DEFAULT);
  std::string key;
  skeleton.toUTF8String(key);
  return key;
}

}  // namespace

std::variant<Name, NameFault> read_display_name(std::string_view utf8) {
  std::optional<icu::UnicodeString> text = from_utf8(utf8);
  if (!text) return NameFault::NotUtf8;
  icu::UnicodeString shown = trimmed(normalized(*text));
  bool visible = false;
  bool control = false;
  bool invisible_inside = false;
  for (std::int32_t i = 0; i < shown.length(); i = shown.moveIndex32(i, 1)) {
    UChar32 c = shown.char32At(i);
    if (is_control(c)) {
      control = true;
    } else if (is_invisible(c)) {
      // Variation selectors only choose a glyph's style (an emoji's colour form).
      if (u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR) == 0) invisible_inside = true;
    } else if (!is_blank(c)) {
      visible = true;
    }
  }
  // Tested before the control flag, so a name of nothing but control characters is WrongLength,
  // while a visible name with one inside is Control whatever its length.
  if (!visible) return NameFault::WrongLength;
  if (control) return NameFault::Control;
  // Counts code points after NFC: an e followed by a combining acute accent is one, and so is an
  // emoji stored as a surrogate pair. Invisible characters inside the name count too.
  std::size_t length = static_cast<std::size_t>(shown.countChar32());
  if (length < kMinLength || length > kMaxLength) return NameFault::WrongLength;
  Name name;
  shown.toUTF8String(name.shown);
  name.key = key_of(shown);
  name.invisible_inside = invisible_inside;
  return name;
}

std::string stored_name_key(std::string_view utf8) {
  std::optional<icu::UnicodeString> text = from_utf8(utf8);
  // Ill-formed bytes serve as their own key, so the same bytes stored twice still share one.
  if (!text) return std::string(utf8);
  return key_of(trimmed(normalized(*text)));
}

}  // namespace backend::names
