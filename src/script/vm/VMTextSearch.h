#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// Search for one text in others in time linear in their lengths (the
// failure table of Knuth, Morris and Pratt): a script's search may not take
// time in the product of two long texts' lengths. The results are those of
// std::u16string's find and rfind.
class TextSearcher {
 public:
  explicit TextSearcher(std::u16string_view needle);
  // The first place at or after `start` where the needle begins, or npos.
  size_t Find(std::u16string_view text, size_t start = 0) const;
  // The last place at or before `before` where the needle begins, or npos.
  size_t FindLast(std::u16string_view text, size_t before = std::u16string_view::npos) const;

 private:
  std::u16string_view needle_;
  // For each prefix of the needle, the length of its longest proper border.
  std::vector<size_t> border_;
};
