#include "scrivet/engine/token_list.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_set>

#include "scrivet/engine/code_page.h"

namespace scrivet {
namespace {

struct TKeyed {
  std::string Token;
  std::string SortKey;   // collation key, letter case ignored
  std::string FoldKey;   // UTF-8 of the case-folded text: equal keys mean "differ only in case"
};

std::unique_ptr<icu::Collator> MakeCollator() {
  UErrorCode status = U_ZERO_ERROR;
  // The POSIX locale collates in code order, upper case before lower case; its users get the
  // language-neutral order instead, so that letter case is ignored there too.
  icu::Locale locale = icu::Locale::getDefault();
  if (std::string(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (collator) collator->setStrength(icu::Collator::SECONDARY);
  return collator;
}

// `utf8` as Unicode text. A byte that is not part of a well-formed sequence (a Latin-1 file read
// in a UTF-8 locale, say) becomes a private-use character of its own, so that two tokens that
// differ in such bytes stay apart instead of both turning into U+FFFD.
icu::UnicodeString ToUnicode(const std::string& utf8) {
  icu::UnicodeString text;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      c = 0xF700 + bytes[start];
      i = start + 1;
    }
    text.append(c);
  }
  return text;
}

TKeyed MakeKeys(const std::string& token, icu::Collator* collator) {
  TKeyed keyed;
  keyed.Token = token;
  icu::UnicodeString text = ToUnicode(CodePageToUtf8(token));
  icu::UnicodeString folded(text);
  folded.foldCase();
  folded.toUTF8String(keyed.FoldKey);
  if (collator != nullptr) {
    int32_t length = collator->getSortKey(text, nullptr, 0);
    keyed.SortKey.resize(static_cast<size_t>(length));
    collator->getSortKey(text, reinterpret_cast<uint8_t*>(keyed.SortKey.data()), length);
  } else {
    keyed.SortKey = keyed.FoldKey;
  }
  return keyed;
}

}  // namespace

void TTokenList::AddAll(const std::vector<std::string>& tokens) {
  std::unique_ptr<icu::Collator> collator = MakeCollator();
  std::vector<TKeyed> items;
  items.reserve(FStrings.size() + tokens.size());
  std::unordered_set<std::string> seen;
  auto add = [&](const std::string& token) {
    TKeyed keyed = MakeKeys(token, collator.get());
    if (seen.insert(keyed.FoldKey).second) items.push_back(std::move(keyed));
  };
  for (const std::string& token : FStrings) add(token);
  for (const std::string& token : tokens) add(token);
  std::stable_sort(items.begin(), items.end(), [](const TKeyed& a, const TKeyed& b) {
    if (a.SortKey != b.SortKey) return a.SortKey < b.SortKey;
    return a.FoldKey < b.FoldKey;
  });
  FStrings.clear();
  for (TKeyed& item : items) FStrings.push_back(std::move(item.Token));
}

void TTokenList::RemoveEmpty() {
  FStrings.erase(std::remove(FStrings.begin(), FStrings.end(), std::string()), FStrings.end());
}

void TTokenList::Retain(const std::vector<bool>& keep) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < FStrings.size(); ++i) {
    if (i < keep.size() && keep[i]) kept.push_back(std::move(FStrings[i]));
  }
  FStrings = std::move(kept);
}

}  // namespace scrivet
