// Quantising by median cut (the win32 build's way; both builds have it). The
// area's colours, weighted by how many pixels have them, are split box by
// box: always the box of the largest squared error, across the channel it
// varies most in, where the two halves' errors are least. k-means rounds
// then move each colour to its nearest centre, and each centre becomes the
// one of its colours that serves them best, so that the commonest colours
// stay as they are. No dithering: every pixel of one colour stays one colour.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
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

long Distance(uint32_t a, uint32_t b) {
  long d = 0;
  for (int c = 0; c < 3; ++c) {
    const long e = Channel(a, c) - Channel(b, c);
    d += e * e;
  }
  return d;
}

// Weighted sums of a run of entries: count, per channel sum and sum of squares.
struct Sums {
  double N = 0;
  std::array<double, 3> S{}, Q{};
  void Add(const Entry& e) {
    N += e.Count;
    for (int c = 0; c < 3; ++c) {
      const double v = Channel(e.Rgb, c);
      S[static_cast<size_t>(c)] += v * e.Count;
      Q[static_cast<size_t>(c)] += v * v * e.Count;
    }
  }
  double Error(int c) const { return N > 0 ? Q[static_cast<size_t>(c)] - S[static_cast<size_t>(c)] * S[static_cast<size_t>(c)] / N : 0; }
  double Error() const { return Error(0) + Error(1) + Error(2); }
};

// A run of entries and how it would best be cut: across Channel, before Cut.
struct Box {
  size_t Begin = 0, End = 0;
  double Error = 0;
  int Channel = 0;
  size_t Cut = 0;
};

Box Measure(std::vector<Entry>& entries, size_t begin, size_t end) {
  Box box{begin, end};
  Sums all;
  for (size_t i = begin; i < end; ++i) all.Add(entries[i]);
  box.Error = all.Error();
  if (end - begin < 2) return box;
  double widest = -1;
  for (int c = 0; c < 3; ++c)
    if (all.Error(c) > widest) widest = all.Error(c), box.Channel = c;
  const int c = box.Channel;
  std::sort(entries.begin() + static_cast<ptrdiff_t>(begin), entries.begin() + static_cast<ptrdiff_t>(end),
            [c](const Entry& a, const Entry& b) {
              return Channel(a.Rgb, c) != Channel(b.Rgb, c) ? Channel(a.Rgb, c) < Channel(b.Rgb, c) : a.Rgb < b.Rgb;
            });
  // The cut whose two halves hold the least squared error together.
  Sums left;
  double best = std::numeric_limits<double>::max();
  box.Cut = begin + 1;
  for (size_t i = begin; i + 1 < end; ++i) {
    left.Add(entries[i]);
    Sums right;
    right.N = all.N - left.N;
    for (size_t k = 0; k < 3; ++k) right.S[k] = all.S[k] - left.S[k], right.Q[k] = all.Q[k] - left.Q[k];
    const double error = left.Error() + right.Error();
    if (error < best) best = error, box.Cut = i + 1;
  }
  return box;
}

uint32_t Pack(const std::array<double, 3>& v) {
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c)
    rgb |= static_cast<uint32_t>(std::clamp(v[static_cast<size_t>(c)] + 0.5, 0.0, 255.0)) << (16 - 8 * c);
  return rgb;
}

size_t Nearest(const std::vector<uint32_t>& centres, uint32_t rgb) {
  size_t best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (size_t k = 0; k < centres.size(); ++k) {
    const long d = Distance(centres[k], rgb);
    if (d < best_distance) best_distance = d, best = k;
  }
  return best;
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
    const auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return (a.End - a.Begin > 1 ? a.Error : -1) < (b.End - b.Begin > 1 ? b.Error : -1);
    });
    if (worst->End - worst->Begin <= 1 || worst->Error <= 0) break;
    const Box box = *worst;
    *worst = Measure(entries, box.Begin, box.Cut);
    boxes.push_back(Measure(entries, box.Cut, box.End));
  }

  // The boxes' means, then k-means rounds: each colour to its nearest
  // centre, each centre to its colours' mean. The rounds are bounded by the
  // work they take, for areas of very many colours.
  std::vector<uint32_t> centres;
  std::vector<size_t> cluster(entries.size());
  for (size_t b = 0; b < boxes.size(); ++b) {
    Sums s;
    for (size_t i = boxes[b].Begin; i < boxes[b].End; ++i) s.Add(entries[i]), cluster[i] = b;
    centres.push_back(Pack({s.S[0] / s.N, s.S[1] / s.N, s.S[2] / s.N}));
  }
  const size_t work = std::max<size_t>(1, entries.size() * centres.size());
  const int rounds = static_cast<int>(std::clamp<size_t>(size_t{40000000} / work, 0, 8));
  for (int round = 0; round < rounds; ++round) {
    bool moved = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      const size_t k = Nearest(centres, entries[i].Rgb);
      moved = moved || k != cluster[i];
      cluster[i] = k;
    }
    std::vector<Sums> sums(centres.size());
    for (size_t i = 0; i < entries.size(); ++i) sums[cluster[i]].Add(entries[i]);
    for (size_t k = 0; k < centres.size(); ++k)
      if (sums[k].N > 0) centres[k] = Pack({sums[k].S[0] / sums[k].N, sums[k].S[1] / sums[k].N, sums[k].S[2] / sums[k].N});
    if (!moved) break;
  }

  // Each centre becomes one of its own colours: the one, among its
  // commonest and the one nearest its mean, that gives its colours the least
  // squared error. Pixels of that colour then keep it.
  std::vector<std::vector<size_t>> members(centres.size());
  for (size_t i = 0; i < entries.size(); ++i) members[cluster[i]].push_back(i);
  constexpr size_t kCandidates = 8;
  for (size_t k = 0; k < centres.size(); ++k) {
    std::vector<size_t>& m = members[k];
    if (m.empty()) continue;
    std::sort(m.begin(), m.end(), [&](size_t a, size_t b) { return entries[a].Count > entries[b].Count; });
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < m.size() && i < kCandidates; ++i) candidates.push_back(entries[m[i]].Rgb);
    size_t nearest = m[0];
    for (const size_t i : m)
      if (Distance(entries[i].Rgb, centres[k]) < Distance(entries[nearest].Rgb, centres[k])) nearest = i;
    candidates.push_back(entries[nearest].Rgb);
    double best = std::numeric_limits<double>::max();
    for (const uint32_t c : candidates) {
      double error = 0;
      for (const size_t i : m) error += static_cast<double>(Distance(entries[i].Rgb, c)) * entries[i].Count;
      if (error < best) best = error, centres[k] = c;
    }
  }

  std::unordered_map<uint32_t, uint32_t> taken;
  taken.reserve(entries.size());
  for (const Entry& e : entries) taken[e.Rgb] = centres[Nearest(centres, e.Rgb)];
  for (Rgba& p : pixels)
    if ((p >> 24) != 0) p = 0xFF000000u | taken[p & 0xFFFFFFu];
}

#ifdef _WIN32
// The win32 build's way: libimagequant is not packaged for it.
void Quantise(std::vector<Rgba>& pixels, int, int) { QuantiseByMedianCut(pixels); }
const char* const kQuantiser =
    "to the colours one table holds, without dithering (a smooth gradient may show bands)";
#endif

}  // namespace gifprep
