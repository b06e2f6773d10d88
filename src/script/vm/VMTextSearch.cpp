/*
 * Builds a table of the needle's self-overlaps once, which both scans use to lower k, the count of
 * needle characters matched so far, without stepping back in the text.
 */
#include "script/vm/VMTextSearch.h"

// needle_ is only a view, so the caller's text must outlive the searcher.
TextSearcher::TextSearcher(std::u16string_view needle) : needle_(needle), border_(needle.size() + 1, 0) {
  size_t k = 0;
  for (size_t i = 1; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border_[k];
    if (needle[i] == needle[k]) ++k;
    // The entry at n belongs to the first n characters: "abab" gives 0, 0, 0, 1, 2.
    border_[i + 1] = k;
  }
}

size_t TextSearcher::Find(std::u16string_view text, size_t start) const {
  const size_t m = needle_.size();
  if (start > text.size()) return std::u16string_view::npos;
  if (m == 0) return start;
  size_t k = 0;
  for (size_t i = start; i < text.size(); ++i) {
    while (k > 0 && text[i] != needle_[k]) k = border_[k];
    if (text[i] == needle_[k] && ++k == m) return i + 1 - m;
  }
  return std::u16string_view::npos;
}

size_t TextSearcher::FindLast(std::u16string_view text, size_t before) const {
  const size_t m = needle_.size();
  if (m > text.size()) return std::u16string_view::npos;
  const size_t lastStart = before < text.size() - m ? before : text.size() - m;
  if (m == 0) return lastStart;
  // Every match whose start is at most lastStart ends by lastStart + m.
  const std::u16string_view scanned = text.substr(0, lastStart + m);
  size_t found = std::u16string_view::npos;
  size_t k = 0;
  for (size_t i = 0; i < scanned.size(); ++i) {
    while (k > 0 && scanned[i] != needle_[k]) k = border_[k];
    if (scanned[i] == needle_[k] && ++k == m) {
      found = i + 1 - m;
      // Falling back to the border lets matches overlap: "aa" in "aaa" is found at 0, then at 1,
      // and 1 is returned.
      k = border_[k];
    }
  }
  return found;
}
