#pragma once
// A JPEG in memory read one row at a time, through the same system library and with the same
// settings as the framework's own decoder (RGB out, the library's default decoding method), so
// the rows carry exactly the pixels a whole decode gives. A broken or foreign file ends the read
// with an error instead of ending the process. Message thread (whoever owns it).
#include <cstddef>
#include <cstdint>
#include <memory>

namespace nolvui
{
class JpegRows
{
public:
    // Reads the header only; the size is known from here on.
    JpegRows (const void* data, size_t size);
    ~JpegRows();

    JpegRows (const JpegRows&) = delete;
    JpegRows& operator= (const JpegRows&) = delete;

    // False for bytes that are no JPEG, or once any step has failed.
    bool ok() const noexcept;
    int width() const noexcept;
    int height() const noexcept;

    // The next row as width x 3 bytes (red, green, blue), valid until the next call; null after the
    // last row or on an error.
    const uint8_t* nextRow();

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace nolvui
