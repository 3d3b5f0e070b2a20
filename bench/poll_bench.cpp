// One poll's work on a block already read: clearing the poll's fields, the copy that stands in
// for the read, framing, checksum, the NMEA window's text and, for a GGA fix, its decoding.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/app_state.h"
#include "gps/nmea_reader.h"

namespace {

// Streams as a receiver sends them; a block is the first 200 bytes. This one holds the tail of
// an RMC sentence, a GGA with a fix, and the start of a GSA that the block cuts off.
constexpr std::string_view kGgaFixStream =
    "123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*74\r\n"
    "$GPGGA,123520.000,4807.0384,N,01131.0012,E,1,08,0.9,545.4,M,46.9,M,,0000*54\r\n"
    "$GPGSA,A,3,04,05,09,12,17,20,24,25,28,29,31,32,1.8,0.9,1.5*3A\r\n";

// The tail of that GGA, then a GSA, which is framed and shown but not decoded, then a GSV and
// the start of the next RMC.
constexpr std::string_view kGsaFirstStream =
    ",1,08,0.9,545.4,M,46.9,M,,0000*54\r\n"
    "$GPGSA,A,3,04,05,09,12,17,20,24,25,28,29,31,32,1.8,0.9,1.5*3A\r\n"
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n"
    "$GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W*74\r\n";

struct Block {
    BYTE bytes[kReceiveBlockSize];
};

Block FirstBytes(std::string_view stream) {
    Block block{};
    std::memcpy(block.bytes, stream.data(), std::min<size_t>(stream.size(), kReceiveBlockSize));
    return block;
}

void Poll(const Block& block) {
    ClearPollState();
    std::memcpy(appState.receiveBlock, block.bytes, sizeof block.bytes);
    DecodeReceiveBlock();
}

void BM_PollBlock(benchmark::State& state, std::string_view stream, int32_t expectedFix) {
    ResetAppState();
    const Block block = FirstBytes(stream);
    // Measure only the path the block is meant to take.
    Poll(block);
    if (appState.sentenceValid != 1 || appState.fixValid != expectedFix) {
        state.SkipWithError("the block does not take the intended path");
        return;
    }
    for (auto _ : state) {
        Poll(block);
        benchmark::DoNotOptimize(appState.fixValid);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReceiveBlockSize);
}

}  // namespace

BENCHMARK_CAPTURE(BM_PollBlock, gga_fix, kGgaFixStream, 1);
BENCHMARK_CAPTURE(BM_PollBlock, gsa_first, kGsaFirstStream, 0);

BENCHMARK_MAIN();
