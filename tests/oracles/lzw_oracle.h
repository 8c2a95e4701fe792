// The straightforward LZW rules that the fast paths are held to: a code at a
// time, each string written from a table of prefixes and suffixes, an index
// at a time into a sink; and the fast paths' decoder of runs with a sink of
// its own. Only tests and the benchmark use them: the plug-in decodes
// through its frames' fast paths alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

#include "gif/format/lzw.h"

namespace oracle {

// What to decode by: a fast path of either word, or the straightforward
// rules.
enum class Decoding { Fast64, Fast32, Straightforward };

inline void PrintTo(Decoding decoding, std::ostream* os) {
  *os << (decoding == Decoding::Fast64 ? "fast64" : decoding == Decoding::Fast32 ? "fast32" : "straightforward");
}

// The straightforward rules' table: each code's string is its prefix's
// string followed by its suffix. Its length is kept so that the string can be
// written out from its end without recursion, and its first index so that
// the entry a code adds is known before its string is written.
struct StringTable {
  uint16_t Prefix[lzw::kTableSize + 1];
  uint8_t Suffix[lzw::kTableSize + 1];
  uint8_t FirstIndex[lzw::kTableSize + 1];
  uint16_t Length[lzw::kTableSize + 1];
  uint8_t Scratch[lzw::kTableSize];

  void SetRoots(uint32_t clear_code) {
    for (uint32_t c = 0; c < clear_code; ++c) {
      Suffix[c] = FirstIndex[c] = static_cast<uint8_t>(c);
      Length[c] = 1;
    }
  }
  // Entry slot: the string of old followed by suffix.
  void Add(uint32_t slot, uint32_t old, uint8_t suffix) {
    Prefix[slot] = static_cast<uint16_t>(old);
    Suffix[slot] = suffix;
    FirstIndex[slot] = FirstIndex[old];
    Length[slot] = static_cast<uint16_t>(Length[old] + 1);
  }
  uint8_t First(uint32_t code) const { return FirstIndex[code]; }
  // Puts the string of code into sink, first index to last.
  template <class Sink>
  void Write(uint32_t code, Sink& sink) {
    const uint32_t length = Length[code];
    for (uint32_t i = length; i-- > 1;) {
      Scratch[i] = Suffix[code];
      code = Prefix[code];
    }
    Scratch[0] = static_cast<uint8_t>(code);
    for (uint32_t i = 0; i < length; ++i) sink.Put(Scratch[i]);
  }
};

// Decodes codes from read into sink through table: the loop both the
// straightforward frame path and Decode run. read(width, code) gives the
// next code or false at the end of the data. The sink takes the indices, in order,
// through Put(uint8_t); its Done() is asked before each code, the first
// Clear's included, and true ends decoding there, as a frame does once its
// last row is complete.
template <class Table, class Source, class Sink>
lzw::Stop DecodeCodes(uint32_t min_code_size, Table& table, Source&& read, Sink&& sink,
                      bool grows_after_first = false) {
  if (min_code_size > lzw::kMaxMinCodeSize) return lzw::Stop::MinCodeSizeTooLarge;
  lzw::Codes codes(min_code_size, grows_after_first);
  table.SetRoots(codes.ClearCode);
  uint32_t code = 0;
  if (!read(codes.Width, code) || code != codes.ClearCode) return lzw::Stop::FirstCodeNotClear;
  for (;;) {
    if (code == codes.EndCode) return lzw::Stop::EndCode;
    if (sink.Done()) return lzw::Stop::SinkDone;
    if (code == codes.ClearCode) {
      codes.Clear();
    } else {
      if (codes.NamesNoString(code)) return lzw::Stop::NoString;
      codes.AddAndGrow(table, code);
      table.Write(code, sink);
    }
    if (!read(codes.Width, code)) return lzw::Stop::DataEnd;
  }
}

struct Result {
  lzw::Stop Stopped;
  size_t BitsRead;  // a dropped partial code's included
};

// Decodes through a lzw::HistoryDecoder into sink, whose Wanted() says how
// many more indices it takes: each run stops at the string that reaches
// that many, which is put whole, as the straightforward rules put it. The whole
// stream stays in one run; when it runs out of room the stream is decoded
// again into one twice the size, up to where it was.
template <class Word, class Sink>
Result DecodeRuns(uint32_t min_code_size, std::span<const uint8_t> data, Sink& sink) {
  if (min_code_size > lzw::kMaxMinCodeSize) return {lzw::Stop::MinCodeSizeTooLarge, 0};
  auto table = std::make_unique<lzw::HistoryTable>();
  std::vector<uint8_t> run(size_t{1} << 16);
  size_t put = 0;  // indices given to the sink
  for (;;) {
    lzw::HistoryDecoder<Word> decoder(*table, min_code_size, data.data(), data.size(), run.data());
    if (!decoder.Start()) return {lzw::Stop::FirstCodeNotClear, decoder.BitsConsumed()};
    lzw::Stop stopped = lzw::Stop::SinkDone;
    if (put > 0) decoder.Run(put, stopped);  // back to where the smaller run ended
    for (;;) {
      const size_t wanted = sink.Wanted();
      if (wanted == 0) {
        // Done before the first code, or after the string that satisfied it.
        const lzw::Stop last = put == 0 ? lzw::Stop::SinkDone : decoder.ReadLast();
        return {last, decoder.BitsConsumed()};
      }
      const size_t room = run.size() - lzw::kRunSlack;
      if (put >= room) break;
      const bool reached = decoder.Run(put + (wanted < room - put ? wanted : room - put), stopped);
      for (; put < decoder.Written(); ++put) sink.Put(run[put]);
      if (!reached) return {stopped, decoder.BitsConsumed()};
    }
    run.resize(run.size() * 2);
  }
}

// Decodes a code stream (the image data with its sub-blocks joined) into
// sink, by the given decoding. The sink takes indices through Put(uint8_t)
// and says through Wanted() how many more it takes (0: it is done).
template <class Sink>
Result Decode(uint32_t min_code_size, std::span<const uint8_t> data, Sink&& sink, Decoding decoding) {
  if (decoding == Decoding::Fast64) return DecodeRuns<uint64_t>(min_code_size, data, sink);
  if (decoding == Decoding::Fast32) return DecodeRuns<uint32_t>(min_code_size, data, sink);
  struct Adapter {
    Sink& To;
    void Put(uint8_t index) { To.Put(index); }
    bool Done() const { return To.Wanted() == 0; }
  };
  lzw::WordBitReader<uint64_t> reader(data.data(), data.size());
  auto read = [&reader](uint32_t width, uint32_t& code) { return reader.Read(width, code); };
  auto table = std::make_unique<StringTable>();
  const lzw::Stop stop = DecodeCodes(min_code_size, *table, read, Adapter{sink});
  return {stop, reader.BitsConsumed()};
}

}  // namespace oracle
