/*
 * Checks a player's name in four steps: decode the UTF-8 into code points, limit their number,
 * test each character's ICU general category and its place, then check NFC on the whole. The first
 * problem found is returned, worded for the player.
 */
#include "server/names.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf8.h>

#include <vector>

namespace board {

namespace {

// ASCII's symbols beside its punctuation: a name like "<3 Mo+Jo" is fine.
bool asciiSymbol(UChar32 c) {
  return c < 128 && (c == '+' || c == '<' || c == '=' || c == '>' || c == '^' || c == '`' ||
                     c == '|' || c == '~' || c == '$');
}

bool letterOrDigit(int8_t type) {
  // ICU's categories from uppercase to other letter also cover lowercase, titlecase and modifier
  // letters; among numbers, only decimal digits pass.
  return (type >= U_UPPERCASE_LETTER && type <= U_OTHER_LETTER) || type == U_DECIMAL_DIGIT_NUMBER;
}

bool punctuation(int8_t type) {
  return (type >= U_DASH_PUNCTUATION && type <= U_OTHER_PUNCTUATION) ||
         type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}

bool mark(int8_t type) { return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK; }

// The code points of valid UTF-8, or false.
bool codePoints(std::string_view utf8, std::vector<UChar32>& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = int32_t(utf8.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c;
    // U8_NEXT moves at past one character and gives a negative c for a malformed or truncated
    // sequence.
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return false;
    out.push_back(c);
  }
  return true;
}

bool normalized(const std::vector<UChar32>& points) {
  std::vector<UChar> utf16;
  for (UChar32 c : points) {
    // ICU's normalizer reads UTF-16, so characters beyond the BMP become a surrogate pair.
    if (U_IS_BMP(c)) {
      utf16.push_back(UChar(c));
    } else {
      utf16.push_back(U16_LEAD(c));
      utf16.push_back(U16_TRAIL(c));
    }
  }
  UErrorCode error = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
  // An ICU failure counts as not normalized, so the name is refused.
  if (U_FAILURE(error)) return false;
  const UBool yes = unorm2_isNormalized(nfc, utf16.data(), int32_t(utf16.size()), &error);
  return U_SUCCESS(error) && yes;
}

// What is wrong with the character at `i`, or nothing.
const char* characterProblem(const std::vector<UChar32>& points, size_t i) {
  const UChar32 c = points[i];
  const int8_t type = u_charType(c);
  if (c == ' ') {
    // A space at the start, at the end or after another space is refused: " ab" and "a  b" fail,
    // while "a b" passes.
    if (i == 0 || i + 1 == points.size() || points[i - 1] == ' ')
      return "a name has single spaces between words only";
    return nullptr;
  }
  if (letterOrDigit(type) || punctuation(type) || asciiSymbol(c)) return nullptr;
  // A combining mark passes only after a character that is not a space, so a mark never starts a
  // name or sits on a space.
  if (mark(type) && i > 0 && points[i - 1] != ' ') return nullptr;
  return "a name holds letters, digits, spaces and common punctuation only";
}

}  // namespace

std::string nameProblem(std::string_view utf8) {
  std::vector<UChar32> points;
  if (!codePoints(utf8, points)) return "a name must be text (UTF-8)";
  if (points.empty()) return "a name needs at least one character";
  // Counts code points, not bytes: a letter followed by a separate combining mark counts as two.
  if (points.size() > size_t(MaxNameCharacters)) return "a name has at most 16 characters";
  for (size_t i = 0; i < points.size(); ++i)
    if (const char* problem = characterProblem(points, i)) return problem;
  // NFC is checked last, so a name with a character that is not allowed reports that problem
  // first.
  if (!normalized(points)) return "a name must be in Unicode's composed form (NFC)";
  return {};
}

}  // namespace board
