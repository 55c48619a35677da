#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/ZlibCodec.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes SampleData(size_t count, uint32_t seed) {
  // Compressible but not trivial: short random runs.
  std::mt19937 random(seed);
  Bytes data;
  while (data.size() < count)
    data.insert(data.end(), random() % 9 + 1, uint8_t(random() % 5));
  data.resize(count);
  return data;
}

// zlib's own one-call compress at the default level.
Bytes ZlibCompress(const Bytes& data) {
  uLongf length = compressBound(data.size());
  Bytes out(length);
  EXPECT_EQ(compress2(out.data(), &length, data.data(), data.size(), Z_DEFAULT_COMPRESSION), Z_OK);
  out.resize(length);
  return out;
}

TEST(CompressBuffer, DefaultLevelStreamsInterchangeWithZlib) {
  for (size_t count : {0u, 1u, 100u, 65536u, 300001u}) {
    const Bytes data = SampleData(count, static_cast<uint32_t>(count));
    const Bytes stream = CompressBuffer(data);
    const Bytes zlibStream = ZlibCompress(data);

    // Our stream is a plain zlib stream: zlib's own one-call inflate takes it.
    uLongf length = data.size();
    Bytes plain(data.size() + 1);
    ASSERT_EQ(uncompress(plain.data(), &length, stream.data(), stream.size()), Z_OK) << count;
    plain.resize(length);
    EXPECT_EQ(plain, data);
    // Made with the default level's effort: about zlib's size (a few per cent
    // either way, by the data), never far more.
    EXPECT_LE(stream.size(), zlibStream.size() + zlibStream.size() / 10 + 16) << count;

    // And we read zlib's streams as well as our own.
    for (const Bytes* s : {&stream, &zlibStream}) {
      EXPECT_EQ(DecompressBuffer(*s, data.size()), data) << count;
      Bytes into(data.size());
      EXPECT_EQ(InflateInto(*s, into), data.size());
      EXPECT_EQ(into, data);
    }
  }
}

TEST(CompressBuffer, SameStreamOnEveryThread) {
  // Each thread has its own compressor; they must all write the same bytes,
  // whatever room they are given.
  const Bytes data = SampleData(200000, 9);
  const Bytes expected = CompressBuffer(data);
  std::vector<Bytes> got(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i)
        got[t] = CompressBuffer(data);
      Bytes tight(expected.size());
      tight.resize(DeflateInto(data, tight));
      if (tight != got[t])
        got[t].clear();
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (const Bytes& bytes : got)
    EXPECT_EQ(bytes, expected);
}

TEST(DecompressBuffer, BoundedByTheCaller) {
  const Bytes data = SampleData(100000, 1);
  const Bytes stream = CompressBuffer(data);
  EXPECT_EQ(DecompressBuffer(stream, 100000), data);
  EXPECT_EQ(DecompressBuffer(stream, 1u << 30), data);  // a generous bound costs nothing
  EXPECT_THROW(DecompressBuffer(stream, 99999), EDecompressionError);
  EXPECT_THROW(DecompressBuffer(stream, 0), EDecompressionError);

  // A few kilobytes that would inflate to 16 MiB stop at the bound.
  const Bytes bomb = CompressBuffer(Bytes(16u << 20, 0));
  ASSERT_LT(bomb.size(), 20000u);
  try {
    DecompressBuffer(bomb, 1u << 20);
    FAIL() << "the bound was passed";
  } catch (const EDecompressionError& error) {
    EXPECT_NE(std::string(error.what()).find("1048576"), std::string::npos) << error.what();
  }
}

TEST(DecompressBuffer, EmptyStreamGivesNoBytes) {
  EXPECT_TRUE(DecompressBuffer(CompressBuffer({}), 0).empty());
  EXPECT_TRUE(DecompressBuffer(CompressBuffer({}), 1000).empty());
}

TEST(Inflate, BadStreamsRaiseZlibsMessage) {
  const Bytes stream = CompressBuffer(SampleData(5000, 2));
  Bytes corrupt = stream;
  corrupt[0] ^= 0xFF;  // header check fails
  Bytes damaged = stream;
  damaged[damaged.size() - 1] ^= 0x01;  // Adler-32 fails
  const Bytes truncated(stream.begin(), stream.end() - 6);

  struct Case {
    const char* name;
    Bytes source;
    const char* message;
  } cases[] = {
      {"header", corrupt, "incorrect header check"},
      {"checksum", damaged, "incorrect data check"},
      {"truncated", truncated, "ends before"},
      {"empty", {}, "ends before"},
  };
  for (const auto& c : cases) {
    Bytes out(5000);
    for (int way = 0; way < 2; ++way) {
      try {
        if (way == 0)
          InflateInto(c.source, out);
        else
          DecompressBuffer(c.source, 5000);
        ADD_FAILURE() << c.name << " was accepted";
      } catch (const EDecompressionError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << c.name << ": " << error.what();
      }
    }
  }
}

TEST(InflateInto, ExpectedCountIsALimit) {
  const Bytes data = SampleData(1000, 3);
  Bytes stream = CompressBuffer(data);
  stream.insert(stream.end(), {0xDE, 0xAD});  // bytes after the stream are not read as part of it

  // Room for exactly the data, or more: the stream's length is returned and
  // the rest is left alone.
  Bytes roomy(1010, 0xEE);
  EXPECT_EQ(InflateInto(stream, roomy), 1000u);
  EXPECT_EQ(Bytes(roomy.begin(), roomy.begin() + 1000), data);
  EXPECT_EQ(Bytes(roomy.begin() + 1000, roomy.end()), Bytes(10, 0xEE));

  // Less room fails rather than writing past it.
  Bytes backing(1000, 0xEE);
  EXPECT_THROW(InflateInto(stream, std::span<uint8_t>(backing).first(999)), EDecompressionError);
  EXPECT_EQ(backing[999], 0xEE);
}

TEST(DeflateInto, TooSmallDestinationRaisesCompressionError) {
  const Bytes data = SampleData(10000, 4);
  const Bytes stream = CompressBuffer(data);
  Bytes exact(stream.size());
  EXPECT_EQ(DeflateInto(data, exact), stream.size());
  EXPECT_EQ(exact, stream);

  Bytes small(stream.size() - 1);
  EXPECT_THROW(DeflateInto(data, small), ECompressionError);
  Bytes none;
  EXPECT_THROW(DeflateInto(data, none), ECompressionError);
  EXPECT_THROW(DeflateInto(data, exact, 42), ECompressionError);  // no such level
  EXPECT_GE(DeflateBound(data.size()), stream.size());
}

}  // namespace
}  // namespace qv
