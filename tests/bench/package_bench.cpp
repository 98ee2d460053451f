// The script package's speed: expanding compressed entries (beside zlib's
// inflate and a plain memcpy of the same text), the compiler's optimal
// compressor (beside zlib at level 9), and fetching lines and finding
// labels in scripts of 10 to 100,000 lines.
//
// The corpus is 10 MiB of script-like text made here from a fixed seed:
// command lines whose arguments are English-like sentences drawn from a
// word list with Zipf-like frequencies, labels, comments and numbers.
#include <benchmark/benchmark.h>
#include <string.h>
#include <zlib.h>

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "corpus.h"
#include "format/stream_decoder.h"
#include "lang/text.h"
#include "package/script_store.h"
#include "tools/parvelc/compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Measures each operation on input that is made before the timed loop begins. Corpus() is built
// once and feeds CompressedCorpus() and ZlibCorpus(), whose streams the two decoding benchmarks
// expand; the function-local statics matter because the library may call a benchmark function
// several times while it settles on an iteration count. The decoders' output is compared with the
// input after the loop, so a decoder that is fast but wrong is reported as an error. The shaped
// and side-by-side benchmarks build their own inputs on every call, and the script benchmarks file
// a fresh script through ScriptFixture.
constexpr size_t kCorpusSize = 10u << 20;

// Lines are appended until the text reaches 10,485,760 bytes, then the excess is cut off, so the
// corpus may end in the middle of a line. The fixed seed gives the same bytes in every run, which
// keeps speeds and ratios comparable between runs.
const Bytes& Corpus() {
    static const Bytes corpus = [] {
        corpus::Generator random(corpus::kSeed);
        std::string text;
        // The 256 spare bytes leave room for the last line to run past the target before the cut.
        text.reserve(kCorpusSize + 256);
        for (uint32_t index = 0; text.size() < kCorpusSize; ++index) {
            text += corpus::ScriptLine(random, index);
            text += "\r\n";
        }
        text.resize(kCorpusSize);
        return Bytes(text.begin(), text.end());
    }();
    return corpus;
}

// The first call compresses the whole corpus, which is slow; callers take the reference before
// their loop so that this is not timed.
const Bytes& CompressedCorpus() {
    static const Bytes stream = [] {
        Bytes out;
        parvelc::CompressStream(Corpus().data(), Corpus().size(), out);
        return out;
    }();
    return stream;
}

const Bytes& ZlibCorpus() {
    static const Bytes stream = [] {
        // compressBound gives the largest size the result can have, so compress2 cannot run out of
        // room.
        Bytes out(compressBound(uLong(Corpus().size())));
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, Corpus().data(), uLong(Corpus().size()), 9);
        // compress2 has replaced the capacity in size with the length written. The vector is cut
        // to it because callers use its size both as the input length for inflate and for the
        // ratio.
        out.resize(size);
        return out;
    }();
    return stream;
}

// The ratio is always taken against the whole corpus, so this suits only streams made from all of
// Corpus(). A stream of 2,621,440 bytes gives 25 percent.
void SizeCounters(benchmark::State& state, size_t compressed) {
    state.counters["compressed_bytes"] = double(compressed);
    state.counters["ratio_percent"] = 100.0 * double(compressed) / double(Corpus().size());
}

void DecodeStream(benchmark::State& state) {
    const Bytes& stream = CompressedCorpus();
    // Allocated once, outside the loop, so that neither the allocation nor the first clearing of
    // the buffer is timed.
    Bytes output(Corpus().size());
    for (auto _ : state) {
        int result = StreamDecoder(stream.data(), uint32_t(stream.size()), output.data(),
                                   uint32_t(output.size()));
        // These two calls keep the optimizer from dropping the decoding: the result counts as
        // used, and the bytes written count as read by someone.
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    // Checks what the last iteration left in the buffer. It stands after the loop so that
    // comparing 10 MiB does not count as decoding time.
    if (output != Corpus()) state.SkipWithError("the decoder did not restore the corpus");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(output.size()));
    SizeCounters(state, stream.size());
}
BENCHMARK(DecodeStream)->Unit(benchmark::kMillisecond);

void ZlibInflate(benchmark::State& state) {
    const Bytes& stream = ZlibCorpus();
    Bytes output(Corpus().size());
    for (auto _ : state) {
        // uncompress reads size as the room available and overwrites it with the length produced,
        // so it is set anew for each iteration.
        uLongf size = uLongf(output.size());
        int result = uncompress(output.data(), &size, stream.data(), uLong(stream.size()));
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    if (output != Corpus()) state.SkipWithError("inflate did not restore the corpus");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(output.size()));
    SizeCounters(state, stream.size());
}
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond);

// The plain copy is the yardstick for the decoders: they have to write the same number of bytes,
// and this shows what the writing alone costs.
void Memcpy(benchmark::State& state) {
    const Bytes& corpus = Corpus();
    Bytes output(corpus.size());
    for (auto _ : state) {
        memcpy(output.data(), corpus.data(), corpus.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

void Compress(benchmark::State& state) {
    const Bytes& corpus = Corpus();
    // One vector serves all iterations. The size reported after the loop is that of a single
    // stream only as long as CompressStream replaces the contents instead of appending to them.
    Bytes stream;
    for (auto _ : state) {
        parvelc::CompressStream(corpus.data(), corpus.size(), stream);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
    SizeCounters(state, stream.size());
}
BENCHMARK(Compress)->Unit(benchmark::kMillisecond);

// The compressor on inputs of other shapes, 4 MiB each: the match finder's
// trees grow deepest where many positions share long prefixes.
Bytes Shaped(int shape) {
    constexpr size_t kSize = 4u << 20;
    // A fixed seed, so that each shape has the same bytes in every run.
    corpus::Generator random(99);
    Bytes data(kSize);
    std::string text;
    // The case numbers are the benchmark's argument and also index kNames in CompressShapes; a new
    // shape needs a case here, a name there and a wider DenseRange.
    switch (shape) {
        case 0: std::fill(data.begin(), data.end(), uint8_t(0)); break;
        case 1:
            for (uint8_t& byte : data)
                byte = uint8_t(random.Next());
            break;
        case 2:
            for (uint8_t& byte : data)
                byte = uint8_t('a' + random.Below(2));
            break;
        case 3:
            for (uint8_t& byte : data)
                byte = uint8_t('a' + random.Below(4));
            break;
        default:
            // Each number adds exactly eight hex digits, so 524,288 of them, 00000000 to 0007ffff,
            // fill the 4,194,304 bytes with nothing left over. Neighbours differ mostly in their
            // last digits, which gives long shared prefixes without plain repetition.
            for (uint32_t i = 0; text.size() < kSize; ++i) {
                char number[16];
                snprintf(number, sizeof number, "%08x", i);
                text += number;
            }
            data.assign(text.begin(), text.begin() + kSize);
            break;
    }
    return data;
}

void CompressShapes(benchmark::State& state) {
    static const char* const kNames[] = {"zeros", "random bytes", "2 letters", "4 letters",
                                         "hex counter"};
    Bytes data = Shaped(int(state.range(0)));
    Bytes stream;
    for (auto _ : state) {
        parvelc::CompressStream(data.data(), data.size(), stream);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    // Worked out here and not through SizeCounters, which would divide by the size of the 10 MiB
    // corpus.
    state.counters["ratio_percent"] = 100.0 * double(stream.size()) / double(data.size());
}
// DenseRange includes both ends, so this runs the five shapes 0 to 4.
BENCHMARK(CompressShapes)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void ZlibCompress9(benchmark::State& state) {
    const Bytes& corpus = Corpus();
    // This buffer keeps its worst-case size throughout, so the length of the stream is in size
    // alone, and that is what goes to SizeCounters.
    Bytes stream(compressBound(uLong(corpus.size())));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 takes the capacity from size and leaves the stream's length there; without the
        // reset the second iteration would offer only the room the first one used.
        size = uLongf(stream.size());
        compress2(stream.data(), &size, corpus.data(), uLong(corpus.size()), 9);
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.size()));
    SizeCounters(state, size);
}
BENCHMARK(ZlibCompress9)->Unit(benchmark::kMillisecond);

// The decoder and zlib side by side on inputs of three kinds, 4 MiB each:
// the script corpus, random-like printable text and a script of four lines
// repeated. Each iteration expands the stream of each once; the counters
// give both speeds, their ratio, and both stream sizes and their ratio.
Bytes Input(int kind) {
    constexpr size_t kSize = 4u << 20;
    corpus::Generator random(corpus::kSeed);
    std::string text;
    if (kind == 0) {
        for (uint32_t index = 0; text.size() < kSize; ++index)
            text += corpus::ScriptLine(random, index) + "\r\n";
        // Cuts the line that crossed the 4 MiB mark, so that the input has exactly that size.
        text.resize(kSize);
    } else if (kind == 1) {
        text = corpus::RandomText(kSize, random);
    } else {
        text = corpus::RepetitiveScript(kSize);
    }
    return Bytes(text.begin(), text.end());
}

void DecoderAgainstInflate(benchmark::State& state) {
    // In the order of the kinds that Input tells apart.
    static const char* const kNames[] = {"script corpus", "random-like text", "repetitive script"};
    const Bytes data = Input(int(state.range(0)));
    Bytes ours;
    parvelc::CompressStream(data.data(), data.size(), ours);
    Bytes theirs(compressBound(uLong(data.size())));
    uLongf theirsSize = uLongf(theirs.size());
    compress2(theirs.data(), &theirsSize, data.data(), uLong(data.size()), 9);
    theirs.resize(theirsSize);
    Bytes output(data.size());
    double oursSeconds = 0;
    double theirsSeconds = 0;
    // Both decoders run in turn within one iteration, so a change in the machine's speed during
    // the run touches both alike. Each has its own share of the clock readings: start to middle
    // for ours, middle to end for inflate.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int result = StreamDecoder(ours.data(), uint32_t(ours.size()), output.data(),
                                   uint32_t(output.size()));
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
        auto middle = std::chrono::steady_clock::now();
        uLongf size = uLongf(output.size());
        int inflated = uncompress(output.data(), &size, theirs.data(), uLong(theirs.size()));
        benchmark::DoNotOptimize(inflated);
        benchmark::ClobberMemory();
        auto end = std::chrono::steady_clock::now();
        double decode = std::chrono::duration<double>(middle - start).count();
        oursSeconds += decode;
        theirsSeconds += std::chrono::duration<double>(end - middle).count();
        // Only the decoder's share is handed to the library, which reports it as the iteration's
        // time because of UseManualTime; inflate's time appears in the counters alone.
        state.SetIterationTime(decode);
    }
    // Inflate wrote to the same buffer last, so comparing it now would test inflate. One more
    // untimed decoding puts the decoder's own output there first.
    StreamDecoder(ours.data(), uint32_t(ours.size()), output.data(), uint32_t(output.size()));
    if (output != data) state.SkipWithError("the decoder did not restore the input");
    state.SetLabel(kNames[state.range(0)]);
    // A megabyte is 1,000,000 bytes here: twenty iterations over 4,194,304 bytes make about 83.9,
    // and 0.1 seconds spent on them would give about 839 MBps.
    double megabytes = double(data.size()) * double(state.iterations()) / 1e6;
    state.counters["decoder_MBps"] = megabytes / oursSeconds;
    state.counters["inflate_MBps"] = megabytes / theirsSeconds;
    // Time over time, so above 1 the decoder is the faster one; in size_ratio, below 1 means that
    // our stream is the smaller one.
    state.counters["speed_ratio"] = theirsSeconds / oursSeconds;
    state.counters["stream_bytes"] = double(ours.size());
    state.counters["gzip9_bytes"] = double(theirs.size());
    state.counters["size_ratio"] = double(ours.size()) / double(theirs.size());
}
BENCHMARK(DecoderAgainstInflate)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A script of `lines` lines taken from the corpus' generator, every tenth
// line a label; the store holds it filed as LoadScript would.
struct ScriptFixture {
    explicit ScriptFixture(int lines) {
        corpus::Generator random(7);
        std::string text;
        for (int i = 0; i < lines; ++i) {
            if (i % 10 == 0) {
                text += "Label" + std::to_string(i) + ":\r\n";
            } else {
                std::string line = corpus::ScriptLine(random, uint32_t(i));
                if (line[0] == ';' || line.back() == ':') line = "Sleep, 10";
                text += line + "\r\n";
            }
        }
        store.FileLines(text.data(), uint32_t(text.size()));
        // The integer division rounds down to the last multiple of ten: 100,000 lines give 99,999
        // / 10 * 10 = 99,990, and 10 lines give 0. The name is in lower case although the script
        // says "Label", so finding it also depends on case not mattering.
        lastLabel = "label" + std::to_string((lines - 1) / 10 * 10);
    }
    // Clears the store each time a benchmark function returns, since every call files a script of
    // its own.
    ~ScriptFixture() { store.ClearStore(); }
    ScriptStore store;
    std::string lastLabel;
};

void FetchLine(benchmark::State& state) {
    ScriptFixture script(int(state.range(0)));
    static char text[kTextSize];
    int32_t number = 0;
    int32_t count = script.store.MainCount();
    // Lines are numbered from 1. Starting at 0, a script of 10 lines gives 1 to 10, and then 10 %
    // 10 + 1 leads back to 1. The count must not be zero, which the smallest size of 10 lines sees
    // to.
    int32_t index = 0;
    for (auto _ : state) {
        // Walks the whole script, as the step engine does.
        index = index % count + 1;
        benchmark::DoNotOptimize(script.store.GetLine(index, text, &number));
    }
    state.counters["lines"] = double(count);
}
// Runs with 10, 100, 1,000, 10,000 and 100,000 lines.
BENCHMARK(FetchLine)->RangeMultiplier(10)->Range(10, 100000);

void FindLabel(benchmark::State& state) {
    ScriptFixture script(int(state.range(0)));
    static char name[16388];
    for (auto _ : state) {
        // The name is copied afresh before each search, so a search that alters its buffer cannot
        // affect the next one. The copy is part of the measured time.
        CopyText(name, script.lastLabel.c_str());
        benchmark::DoNotOptimize(script.store.FindLabel(name));
    }
    CopyText(name, script.lastLabel.c_str());
    // A result of 0 means not found. The check keeps a quick failure from passing for a quick
    // search.
    if (script.store.FindLabel(name) == 0) state.SkipWithError("the last label was not found");
}
BENCHMARK(FindLabel)->RangeMultiplier(10)->Range(10, 100000);

}  // namespace
