// Quantising by median cut (the win32 build's way; both builds have it): the area's colours, weighted
// by how many pixels have them, are split box by box across the widest
// channel at the weighted median until a table's worth of boxes, and each
// pixel takes its box's mean. No dithering: every pixel of one colour stays
// one colour.
#include <algorithm>
#include <array>
#include <unordered_map>

#include "tools/gifprep/quantise.h"

namespace gifprep {
namespace {

using reference::Rgba;

struct Entry {
  uint32_t Rgb;
  uint32_t Count;
};

int Channel(uint32_t rgb, int c) { return static_cast<int>(rgb >> (16 - 8 * c) & 0xFF); }

// A run of entries, and the channel it is widest in.
struct Box {
  size_t Begin, End;
  int Widest = 0, Range = 0;
};

Box Measure(const std::vector<Entry>& entries, size_t begin, size_t end) {
  Box box{begin, end};
  for (int c = 0; c < 3; ++c) {
    int low = 255, high = 0;
    for (size_t i = begin; i < end; ++i) {
      low = std::min(low, Channel(entries[i].Rgb, c));
      high = std::max(high, Channel(entries[i].Rgb, c));
    }
    if (high - low > box.Range) box.Range = high - low, box.Widest = c;
  }
  return box;
}

}  // namespace

void QuantiseByMedianCut(std::vector<Rgba>& pixels) {
  std::unordered_map<uint32_t, uint32_t> counts;
  bool page = false;
  for (const Rgba p : pixels) {
    if ((p >> 24) == 0) {
      page = true;
      continue;
    }
    ++counts[p & 0xFFFFFFu];
  }
  std::vector<Entry> entries;
  entries.reserve(counts.size());
  for (const auto& [rgb, count] : counts) entries.push_back({rgb, count});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Rgb < b.Rgb; });

  const size_t limit = page ? 255 : 256;
  std::vector<Box> boxes{Measure(entries, 0, entries.size())};
  while (boxes.size() < limit) {
    // The widest box of more than one colour is cut next.
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return (a.End - a.Begin > 1 ? a.Range : -1) < (b.End - b.Begin > 1 ? b.Range : -1);
    });
    if (widest->End - widest->Begin <= 1) break;
    const Box box = *widest;
    std::sort(entries.begin() + static_cast<ptrdiff_t>(box.Begin), entries.begin() + static_cast<ptrdiff_t>(box.End),
              [&](const Entry& a, const Entry& b) {
                return Channel(a.Rgb, box.Widest) != Channel(b.Rgb, box.Widest)
                           ? Channel(a.Rgb, box.Widest) < Channel(b.Rgb, box.Widest)
                           : a.Rgb < b.Rgb;
              });
    uint64_t total = 0;
    for (size_t i = box.Begin; i < box.End; ++i) total += entries[i].Count;
    // At the weighted median, leaving at least one colour on each side.
    size_t cut = box.Begin + 1;
    for (uint64_t seen = entries[box.Begin].Count; cut + 1 < box.End && 2 * seen < total; ++cut)
      seen += entries[cut].Count;
    *widest = Measure(entries, box.Begin, cut);
    boxes.push_back(Measure(entries, cut, box.End));
  }

  std::unordered_map<uint32_t, uint32_t> mean_of;
  mean_of.reserve(entries.size());
  for (const Box& box : boxes) {
    std::array<uint64_t, 3> sum{};
    uint64_t n = 0;
    for (size_t i = box.Begin; i < box.End; ++i) {
      for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += uint64_t(Channel(entries[i].Rgb, c)) * entries[i].Count;
      n += entries[i].Count;
    }
    uint32_t mean = 0;
    for (int c = 0; c < 3; ++c) mean |= static_cast<uint32_t>((sum[static_cast<size_t>(c)] + n / 2) / n) << (16 - 8 * c);
    for (size_t i = box.Begin; i < box.End; ++i) mean_of[entries[i].Rgb] = mean;
  }
  for (Rgba& p : pixels)
    if ((p >> 24) != 0) p = 0xFF000000u | mean_of[p & 0xFFFFFFu];
}

#ifdef _WIN32
// The win32 build's way: libimagequant is not packaged for it.
void Quantise(std::vector<Rgba>& pixels, int, int) { QuantiseByMedianCut(pixels); }
const char* const kQuantiser =
    "with a median cut of gifprep's own, without dithering (the Windows build has no libimagequant)";
#endif

}  // namespace gifprep
