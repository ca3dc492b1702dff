// Decode time per megapixel for PNG, JPEG and TGA, and the pixel converter on
// a 2048 x 2048 RGBA picture beside a plain copy of the same bytes. Input
// files are made with ImageMagick's `convert` on first use (in the working
// directory); the decodes run from memory so that disk time stays out.
#include "formats/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int SIZE = 1024; // decoded pictures are 1024 x 1024: one megapixel

const Bytes& file(const std::string& ext, const std::string& options) {
    static std::vector<std::pair<std::string, Bytes>> cache;
    std::string key = ext + options;
    for (auto& entry : cache)
        if (entry.first == key)
            return entry.second;
    std::string name = "bench_img_" + std::to_string(cache.size()) + "." + ext;
    std::string command = "convert -size " + std::to_string(SIZE) + "x" + std::to_string(SIZE) +
                          " -seed 7 plasma:fractal " + options + name;
    Bytes data;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(name, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    cache.emplace_back(key, std::move(data));
    return cache.back().second;
}

void decode(benchmark::State& state, const char* ext, const char* options, io::FileFormat kind) {
    const Bytes& data = file(ext, options);
    if (data.empty()) {
        state.SkipWithError("convert failed");
        return;
    }
    Bytes pixels(static_cast<size_t>(SIZE) * SIZE * 4);
    for (auto _ : state) {
        io::ByteArrayInputStream in(data.data(), static_cast<int>(data.size()));
        img::ImageReader reader(&in, kind);
        reader.readSurface(pixels.data(), SIZE * 4, SIZE, SIZE, gr::SurfaceFormat::SURFACE_A8R8G8B8);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Reported as time per iteration; one iteration decodes one megapixel.
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(SIZE) * SIZE / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodePngRGBA(benchmark::State& s) { decode(s, "png", "PNG32:", io::FILEFORMAT_PNG); }
void BM_DecodeJpeg(benchmark::State& s) { decode(s, "jpg", "-quality 90 JPG:", io::FILEFORMAT_JPG); }
void BM_DecodeTga32(benchmark::State& s) { decode(s, "tga", "-alpha on TGA:", io::FILEFORMAT_TGA); }
void BM_DecodeTga32Rle(benchmark::State& s) { decode(s, "tga", "-alpha on -compress RLE TGA:", io::FILEFORMAT_TGA); }

constexpr int BIG = 2048;

void convertRect(benchmark::State& state, gr::SurfaceFormat::SurfaceFormatType from,
                 gr::SurfaceFormat::SurfaceFormatType to) {
    Bytes src(static_cast<size_t>(BIG) * BIG * 4), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    gr::SurfaceFormat dstFormat(to), srcFormat(from);
    for (auto _ : state) {
        dstFormat.copyRect(dst.data(), BIG * dstFormat.bytesPerPixel(), srcFormat, src.data(), BIG * 4, BIG, BIG);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}

void BM_ConvertA8B8G8R8ToA8R8G8B8(benchmark::State& s) {
    convertRect(s, gr::SurfaceFormat::SURFACE_A8B8G8R8, gr::SurfaceFormat::SURFACE_A8R8G8B8);
}
void BM_ConvertA8R8G8B8ToR5G6B5(benchmark::State& s) {
    convertRect(s, gr::SurfaceFormat::SURFACE_A8R8G8B8, gr::SurfaceFormat::SURFACE_R5G6B5);
}
void BM_ConvertSameFormat(benchmark::State& s) {
    convertRect(s, gr::SurfaceFormat::SURFACE_A8R8G8B8, gr::SurfaceFormat::SURFACE_A8R8G8B8);
}

void BM_Memcpy2048RGBA(benchmark::State& state) {
    Bytes src(static_cast<size_t>(BIG) * BIG * 4, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}

} // namespace

BENCHMARK(BM_DecodePngRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga32Rle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertA8B8G8R8ToA8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertA8R8G8B8ToR5G6B5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSameFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy2048RGBA)->Unit(benchmark::kMillisecond);
