#include "img/JpegDecoder.h"

#include "io/InputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>

#include <jpeglib.h>
#include <jerror.h>

namespace img {

namespace {

constexpr int BUFFER_SIZE = 4096;
// Progressive files may carry any number of scans, each a full pass over the
// coefficients; real encoders write about ten.
constexpr int MAX_SCANS = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct SourceManager {
    jpeg_source_mgr pub;
    io::InputStream* in;
    // What the stream threw; it is the failure's cause and is thrown again
    // once libjpeg has given up.
    std::exception_ptr streamError;
    JOCTET buffer[BUFFER_SIZE];
};

void errorExit(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void outputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    lang::debugPrint("libjpeg: %s\n", text);
}

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    int n = 0;
    // Exceptions must not unwind through libjpeg's C frames.
    try {
        n = src->in->read(src->buffer, BUFFER_SIZE);
    } catch (...) {
        src->streamError = std::current_exception();
        n = 0;
    }
    if (n <= 0) {
        // A truncated file is an error here, not the silent grey fill that
        // libjpeg's own sources give.
        ERREXIT(cinfo, JERR_INPUT_EOF);
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

void progress(j_common_ptr cinfo) {
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_SCANS)
        ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
}

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceManager src;
    jpeg_progress_mgr monitor;
    bool created = false;
    bool finished = false;
    lang::String name;

    // Here rather than in ~JpegDecoder, so that a constructor that throws
    // still releases libjpeg's memory.
    ~State() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    // The jumping frames: plain locals only, so that a long jump skips no
    // destructor. Each returns false when libjpeg failed.
    bool start(int64_t maxBytes) {
        if (setjmp(err.jump))
            return false;
        jpeg_read_header(&cinfo, TRUE);
        if (cinfo.num_components == 1)
            cinfo.out_color_space = JCS_GRAYSCALE;
        else if (cinfo.num_components == 3)
            cinfo.out_color_space = JCS_RGB;
        if (static_cast<int64_t>(cinfo.image_width) * cinfo.image_height * 4 > maxBytes)
            return true;
        // Coefficient buffers of progressive files live in memory; bound them.
        cinfo.mem->max_memory_to_use = static_cast<long>(maxBytes * 2);
        if (cinfo.num_components == 1 || cinfo.num_components == 3)
            jpeg_start_decompress(&cinfo);
        return true;
    }
    bool scanline(uint8_t* row) {
        if (setjmp(err.jump))
            return false;
        JSAMPROW rows[1] = {row};
        while (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
            // Only a suspending source returns 0 lines; ours never suspends.
            ERREXIT(&cinfo, JERR_INPUT_EOF);
        }
        return true;
    }
    bool finishJump() {
        if (setjmp(err.jump))
            return false;
        jpeg_finish_decompress(&cinfo);
        return true;
    }

    [[noreturn]] void fail() {
        if (src.streamError)
            std::rethrow_exception(src.streamError);
        if (err.message[0])
            lang::debugPrint("JPEG %s: %s\n", name.c_str(), err.message);
        throw lang::IOException(lang::Format("JPEG {0} reading failed", name));
    }
};

JpegDecoder::JpegDecoder(io::InputStream* in, const char* name, int64_t maxBytes) : m_state(new State) {
    State& s = *m_state;
    s.name = name;
    std::memset(&s.cinfo, 0, sizeof(s.cinfo));
    s.err.message[0] = 0;
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = errorExit;
    s.err.pub.output_message = outputMessage;
    if (setjmp(s.err.jump)) {
        // jpeg_create_decompress itself failed (out of memory).
        s.fail();
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;

    s.src.in = in;
    s.src.pub.init_source = initSource;
    s.src.pub.fill_input_buffer = fillInputBuffer;
    s.src.pub.skip_input_data = skipInputData;
    s.src.pub.resync_to_restart = jpeg_resync_to_restart;
    s.src.pub.term_source = termSource;
    s.src.pub.bytes_in_buffer = 0;
    s.src.pub.next_input_byte = nullptr;
    s.cinfo.src = &s.src.pub;
    s.monitor.progress_monitor = progress;
    s.cinfo.progress = &s.monitor;

    if (!s.start(maxBytes))
        s.fail();
}

JpegDecoder::~JpegDecoder() = default;

int JpegDecoder::width() const { return static_cast<int>(m_state->cinfo.image_width); }
int JpegDecoder::height() const { return static_cast<int>(m_state->cinfo.image_height); }
int JpegDecoder::components() const { return m_state->cinfo.num_components; }

void JpegDecoder::readScanline(uint8_t* row) {
    if (!m_state->scanline(row))
        m_state->fail();
}

void JpegDecoder::finish() {
    if (m_state->finished)
        return;
    m_state->finished = true;
    if (!m_state->finishJump())
        m_state->fail();
}

} // namespace img
