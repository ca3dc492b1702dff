// Decode time per megapixel for PNG, JPEG and TGA, beside libpng's and
// libjpeg's own decode of the same bytes into RGBA (the *Library benchmarks),
// and the pixel converter on a 2048 x 2048 RGBA picture beside a plain copy
// of the same bytes. Input files are made with ImageMagick's `convert` on
// first use (in the working directory); the decodes run from memory so that
// disk time stays out.
#include "formats/SurfaceFormat.h"
#include "img/ImageReader.h"
#include "io/ByteArrayInputStream.h"

#include <benchmark/benchmark.h>
// cstdio comes before jpeglib.h, which uses FILE without including it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// Every generated test picture is SIZE x SIZE, so each decode covers 1,048,576 pixels.
constexpr int SIZE = 1024; // decoded pictures are 1024 x 1024: one megapixel

// Returns the bytes of a generated plasma picture, keyed by extension plus options. Each new key
// runs convert once per process, and later calls return the stored vector. A failed convert stores
// an empty vector, so it is not retried and callers see no data.
const Bytes& file(const std::string& ext, const std::string& options) {
    static std::vector<std::pair<std::string, Bytes>> cache;
    std::string key = ext + options;
    for (auto& entry : cache)
        if (entry.first == key)
            return entry.second;
    // The index is the cache size, so keys that share an extension still get separate files: the
    // first key used becomes bench_img_0, the next bench_img_1, in first-use order.
    std::string name = "bench_img_" + std::to_string(cache.size()) + "." + ext;
    // The options end in a format prefix such as "PNG32:" placed directly before the name, which
    // picks the encoding convert writes. The fixed seed gives the same plasma on every run.
    std::string command = "convert -size " + std::to_string(SIZE) + "x" + std::to_string(SIZE) +
                          " -seed 7 plasma:fractal " + options + name;
    Bytes data;
    // A nonzero exit status leaves data empty.
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(name, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    cache.emplace_back(key, std::move(data));
    return cache.back().second;
}

// Shared decode loop for the reader benchmarks; into selects the pixel layout written, A8R8G8B8
// unless a caller passes another.
void decode(benchmark::State& state, const char* ext, const char* options, io::FileFormat kind,
            gr::SurfaceFormat::SurfaceFormatType into = gr::SurfaceFormat::SURFACE_A8R8G8B8) {
    const Bytes& data = file(ext, options);
    // An empty vector means convert failed or is missing, so there is nothing to decode.
    if (data.empty()) {
        state.SkipWithError("convert failed");
        return;
    }
    // 4 bytes per pixel: 1024 * 1024 * 4 = 4,194,304 bytes, allocated once outside the timed loop.
    Bytes pixels(static_cast<size_t>(SIZE) * SIZE * 4);
    for (auto _ : state) {
        // A new stream and reader per iteration, so every decode starts from the first byte.
        io::ByteArrayInputStream in(data.data(), static_cast<int>(data.size()));
        img::ImageReader reader(&in, kind);
        // The pitch of SIZE * 4 bytes packs rows with no gap between them.
        reader.readSurface(pixels.data(), SIZE * 4, SIZE, SIZE, into);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Reported as time per iteration; one iteration decodes one megapixel.
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(SIZE) * SIZE / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodePngRGBA(benchmark::State& s) { decode(s, "png", "PNG32:", io::FILEFORMAT_PNG); }
void BM_DecodePngRGBAToTexture(benchmark::State& s) {
    // The OpenGL renderer keeps RGBA textures in the PNG's own byte order.
    decode(s, "png", "PNG32:", io::FILEFORMAT_PNG, gr::SurfaceFormat::SURFACE_A8B8G8R8);
}
// PNG24 stores no alpha, while the target still has 4 bytes per pixel.
void BM_DecodePngRGB(benchmark::State& s) { decode(s, "png", "PNG24:", io::FILEFORMAT_PNG); }
// The quality option is part of the key, so this file and the libjpeg benchmark's file are the
// same one.
void BM_DecodeJpeg(benchmark::State& s) { decode(s, "jpg", "-quality 90 JPG:", io::FILEFORMAT_JPG); }

// libpng's simplified reader, straight into RGBA rows.
void pngLibrary(benchmark::State& state, const char* options) {
    // The same key as the matching reader benchmark, so both decode identical bytes.
    const Bytes& data = file("png", options);
    Bytes pixels(static_cast<size_t>(SIZE) * SIZE * 4);
    for (auto _ : state) {
        // libpng expects a zeroed png_image with version set before begin_read.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
            state.SkipWithError(image.message);
            return;
        }
        // Setting format after the header is read makes libpng convert to RGBA whatever the stored
        // format is.
        image.format = PNG_FORMAT_RGBA;
        // A null background and colormap, with a row stride of SIZE * 4 bytes.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), SIZE * 4, nullptr)) {
            state.SkipWithError(image.message);
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(SIZE) * SIZE / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodePngRGBALibrary(benchmark::State& s) { pngLibrary(s, "PNG32:"); }
void BM_DecodePngRGBLibrary(benchmark::State& s) { pngLibrary(s, "PNG24:"); }

// manager comes first, so the jpeg_error_mgr pointer that libjpeg holds in info->err is also the
// address of the whole JpegFailure.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, whose default exits the process, with a jump back to the setjmp
// in the benchmark loop.
void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

// libjpeg(-turbo) from memory, scanline by scanline, into RGBA.
void BM_DecodeJpegLibrary(benchmark::State& state) {
    const Bytes& data = file("jpg", "-quality 90 JPG:");
    Bytes pixels(static_cast<size_t>(SIZE) * SIZE * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        JpegFailure failure;
        // jpeg_std_error fills the standard handlers; error_exit is overridden only after that
        // call.
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = jpegFailed;
        // setjmp returns nonzero only when jpegFailed jumps back, and then the decompressor is
        // torn down and the benchmark stops.
        if (setjmp(failure.jump)) {
            jpeg_destroy_decompress(&info);
            state.SkipWithError("libjpeg failed");
            return;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&info, TRUE);
        // JCS_EXT_RGBA, a libjpeg-turbo extension, writes 4 bytes per pixel to match pixels.
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // Each row starts at scanline * 4096 bytes; scanline 3 starts at 12,288.
            JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * SIZE * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["MPix/s"] =
        benchmark::Counter(static_cast<double>(SIZE) * SIZE / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_DecodeTga32(benchmark::State& s) { decode(s, "tga", "-alpha on TGA:", io::FILEFORMAT_TGA); }
// Differs from the line above only by its options, so it is a separate key and a separate file.
void BM_DecodeTga32Rle(benchmark::State& s) { decode(s, "tga", "-alpha on -compress RLE TGA:", io::FILEFORMAT_TGA); }

// Conversion pictures are 2048 x 2048, so one source buffer holds 16,777,216 bytes.
constexpr int BIG = 2048;

// Times SurfaceFormat::copyRect over a whole BIG x BIG picture. The source pitch is fixed at 4
// bytes per pixel, and the destination pitch follows the target format's bytesPerPixel.
void convertRect(benchmark::State& state, gr::SurfaceFormat::SurfaceFormatType from,
                 gr::SurfaceFormat::SurfaceFormatType to) {
    Bytes src(static_cast<size_t>(BIG) * BIG * 4), dst(src.size());
    // Gives the source varied byte values rather than a constant fill.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    gr::SurfaceFormat dstFormat(to), srcFormat(from);
    for (auto _ : state) {
        // dst holds 4 bytes per pixel; the R5G6B5 target fills only part of it.
        dstFormat.copyRect(dst.data(), BIG * dstFormat.bytesPerPixel(), srcFormat, src.data(), BIG * 4, BIG, BIG);
        benchmark::DoNotOptimize(dst.data());
    }
    // Bytes are counted on the source size for every target, so each rate can be set beside the 16
    // MiB memcpy below.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}

void BM_ConvertA8B8G8R8ToA8R8G8B8(benchmark::State& s) {
    convertRect(s, gr::SurfaceFormat::SURFACE_A8B8G8R8, gr::SurfaceFormat::SURFACE_A8R8G8B8);
}
void BM_ConvertA8R8G8B8ToR5G6B5(benchmark::State& s) {
    convertRect(s, gr::SurfaceFormat::SURFACE_A8R8G8B8, gr::SurfaceFormat::SURFACE_R5G6B5);
}
// Source and target share a format, which gives copyRect's cost for a straight copy.
void BM_ConvertSameFormat(benchmark::State& s) {
    convertRect(s, gr::SurfaceFormat::SURFACE_A8R8G8B8, gr::SurfaceFormat::SURFACE_A8R8G8B8);
}

// A plain memcpy of the same 16 MiB, as a lower bound for the conversions.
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
BENCHMARK(BM_DecodePngRGBAToTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePngRGBALibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePngRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePngRGBLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga32Rle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertA8B8G8R8ToA8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertA8R8G8B8ToR5G6B5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSameFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy2048RGBA)->Unit(benchmark::kMillisecond);
