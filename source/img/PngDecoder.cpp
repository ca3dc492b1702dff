#include "img/PngDecoder.h"

#include "io/InputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include <png.h>

namespace img {

namespace {

// Bytes of decoded rows reserved before the first row: a 16-megapixel RGBA image.
constexpr size_t RESERVE_LIMIT = size_t(64) << 20;

struct Context {
    png_structp png = nullptr;
    png_infop info = nullptr;
    io::InputStream* in = nullptr;
    PngImage* out = nullptr;
    int64_t maxBytes = 0;
    bool tooLarge = false;
    // What the stream threw; it is the failure's cause and is thrown again
    // once libpng has given up.
    std::exception_ptr streamError;
    char message[200] = {0};

    ~Context() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void readData(png_structp png, png_bytep data, png_size_t length) {
    Context* ctx = static_cast<Context*>(png_get_io_ptr(png));
    size_t done = 0;
    // Exceptions must not unwind through libpng's C frames.
    try {
        while (done < length) {
            int chunk = length - done > 0x40000000 ? 0x40000000 : static_cast<int>(length - done);
            int n = ctx->in->read(data + done, chunk);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    } catch (...) {
        ctx->streamError = std::current_exception();
    }
    if (done < length)
        png_error(png, "unexpected end of file");
}

void onError(png_structp png, png_const_charp message) {
    Context* ctx = static_cast<Context*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof(ctx->message), "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The palette as "A8R8G8B8" entries; entries the file leaves out are opaque
// white.
void readPalette(png_structp png, png_infop info, bool trns, PngImage& out) {
    out.paletteFormat = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    std::memset(out.palette, 0xFF, sizeof(out.palette));
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) && entries) {
        for (int i = 0; i < count && i < 256; ++i) {
            out.palette[4 * i + 0] = entries[i].blue;
            out.palette[4 * i + 1] = entries[i].green;
            out.palette[4 * i + 2] = entries[i].red;
        }
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (trns && png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha) {
        for (int i = 0; i < alphaCount && i < 256; ++i)
            out.palette[4 * i + 3] = alpha[i];
    }
}

// The jumping frame: plain locals only, so that libpng's long jump skips no
// destructor. Returns false when libpng failed.
bool decode(Context* ctx) {
    png_structp png = ctx->png;
    png_infop info = ctx->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, ctx, readData);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (static_cast<int64_t>(width) * height * 4 > ctx->maxBytes) {
        ctx->tooLarge = true;
        ctx->out->width = static_cast<int>(width);
        ctx->out->height = static_cast<int>(height);
        return true;
    }
    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth < 8 || (trns && depth > 8))
        png_set_expand(png);
    // A transparent colour of a grey or RGB image becomes an alpha channel, so
    // that it stays transparent.
    if (trns && colour != PNG_COLOR_TYPE_PALETTE)
        png_set_tRNS_to_alpha(png);
    // Sixteen-bit samples are rounded to eight bits.
    if (depth == 16)
        png_set_scale_16(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);

    PngImage& out = *ctx->out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
        out.format = gr::SurfaceFormat::SURFACE_L8;
        break;
    case PNG_COLOR_TYPE_RGB:
        out.format = gr::SurfaceFormat::SURFACE_B8G8R8;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        out.format = gr::SurfaceFormat::SURFACE_P8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        out.format = gr::SurfaceFormat::SURFACE_A8L8;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        out.format = gr::SurfaceFormat::SURFACE_A8B8G8R8;
        break;
    default:
        png_error(png, "unexpected colour type");
    }
    if (depth != 8)
        png_error(png, "unexpected bit depth");

    if (colour == PNG_COLOR_TYPE_PALETTE)
        readPalette(png, info, trns, out);

    size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<size_t>(out.format.getPitch(out.width)))
        png_error(png, "unexpected row size");
    if (passes > 1) {
        // Interlaced rows arrive in several passes over the whole image.
        out.pixels.resize(rowBytes * height);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, out.pixels.data() + rowBytes * y, nullptr);
    } else {
        // Grows with the rows actually present, so a short file claiming a
        // huge size costs no huge memory. The reservation (address space only
        // until rows are written) spares the copies of growing; beyond
        // RESERVE_LIMIT the vector grows by itself.
        out.pixels.reserve(std::min(rowBytes * height, RESERVE_LIMIT));
        for (png_uint_32 y = 0; y < height; ++y) {
            out.pixels.resize(rowBytes * (y + 1));
            png_read_row(png, out.pixels.data() + rowBytes * y, nullptr);
        }
    }
    return true;
}

} // namespace

void decodePng(io::InputStream* in, const char* name, int64_t maxBytes, PngImage& out) {
    uint8_t signature[8];
    int got = 0;
    while (got < 8) {
        int n = in->read(signature + got, 8 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < 8 || png_sig_cmp(signature, 0, 8) != 0)
        throw lang::IOException(lang::Format("png_check_sig failed while loading \"{0}\". File is not png?", name));

    Context ctx;
    ctx.in = in;
    ctx.out = &out;
    ctx.maxBytes = maxBytes;
    ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
    if (!ctx.png)
        throw lang::IOException(lang::Format("png_create_read_struct failed while loading \"{0}\"", name));
    ctx.info = png_create_info_struct(ctx.png);
    if (!ctx.info)
        throw lang::IOException(lang::Format("png_create_info_struct failed while loading \"{0}\"", name));

    if (!decode(&ctx)) {
        if (ctx.streamError)
            std::rethrow_exception(ctx.streamError);
        lang::debugPrint("PNG %s: %s\n", name, ctx.message);
        throw lang::IOException(lang::Format("PNG {0} reading failed", name));
    }
    if (ctx.tooLarge)
        throw lang::IOException(lang::Format("Image {0} is too large ({1} x {2} pixels)", name,
                                             static_cast<double>(out.width), static_cast<double>(out.height)));
}

} // namespace img
