#include "ui/toolkit/JpegRows.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace nolvui
{
namespace
{
// The library reports a fatal error by calling error_exit, which must not return: it jumps back
// to the call that went into the library. Warnings (damaged but readable data) stay silent, as in
// the framework's decoder.
struct ErrorJump
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<ErrorJump*> (info->err)->jump, 1);
}

void quiet (j_common_ptr, int) {}
void quiet (j_common_ptr) {}
} // namespace

struct JpegRows::State
{
    jpeg_decompress_struct info {};
    ErrorJump error {};
    std::vector<JSAMPLE> row;
    bool created = false, started = false, failed = false;
};

JpegRows::JpegRows (const void* data, size_t size) : state (std::make_unique<State>())
{
    auto& s = *state;
    // Too short for a start-of-image marker and a frame header, or no start-of-image marker at all.
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (data == nullptr || size < 16 || bytes[0] != 0xff || bytes[1] != 0xd8)
    {
        s.failed = true;
        return;
    }
    s.info.err = jpeg_std_error (&s.error.mgr);
    s.error.mgr.error_exit = jumpOut;
    s.error.mgr.emit_message = quiet;
    s.error.mgr.output_message = quiet;
    if (setjmp (s.error.jump) != 0)
    {
        s.failed = true;
        return;
    }
    jpeg_create_decompress (&s.info);
    s.created = true;
    jpeg_mem_src (&s.info, bytes, (unsigned long) size);
    if (jpeg_read_header (&s.info, TRUE) != JPEG_HEADER_OK)
        s.failed = true;
}

JpegRows::~JpegRows()
{
    auto& s = *state;
    if (! s.created)
        return;
    // Destroying cannot fail, but keep any error it might raise inside this frame.
    if (setjmp (s.error.jump) == 0)
        jpeg_destroy_decompress (&s.info);
}

bool JpegRows::ok() const noexcept { return ! state->failed; }
int JpegRows::width() const noexcept { return state->failed ? 0 : (int) state->info.image_width; }
int JpegRows::height() const noexcept { return state->failed ? 0 : (int) state->info.image_height; }

const uint8_t* JpegRows::nextRow()
{
    auto& s = *state;
    if (s.failed)
        return nullptr;
    if (setjmp (s.error.jump) != 0)
    {
        s.failed = true;
        return nullptr;
    }
    if (! s.started)
    {
        s.info.out_color_space = JCS_RGB;
        if (! jpeg_start_decompress (&s.info))
        {
            s.failed = true;
            return nullptr;
        }
        s.started = true;
        s.row.resize ((size_t) s.info.output_width * 3);
    }
    if (s.info.output_scanline >= s.info.output_height)
        return nullptr;
    JSAMPROW rows[] = { s.row.data() };
    if (jpeg_read_scanlines (&s.info, rows, 1) != 1)
    {
        s.failed = true;
        return nullptr;
    }
    return s.row.data();
}
} // namespace nolvui
