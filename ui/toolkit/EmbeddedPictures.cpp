#include "ui/toolkit/EmbeddedPictures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/Sse2.h"
#include "ui/toolkit/JpegRows.h"

namespace nolvui
{
namespace
{
std::atomic<int> decodes { 0 }, onMessageThread { 0 };
std::atomic<juce::int64> pixels { 0 };

void count (const juce::Image& image)
{
    ++decodes;
    if (juce::MessageManager::existsAndIsCurrentThread())
        ++onMessageThread;
    if (image.isValid())
        pixels += (juce::int64) image.getWidth() * image.getHeight();
}

bool isPng (Source s)
{
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    return s.size >= 24 && std::equal (std::begin (signature), std::end (signature), static_cast<const unsigned char*> (s.data));
}

int be32 (const unsigned char* p) { return (int) (((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3]); }

// The source cells that cover each of n output cells along one axis, with their weights.
struct Spans
{
    std::vector<int> first, count;
    std::vector<float> weights;   // count[i] weights from offset[i]
    std::vector<size_t> offset;
};

Spans spansFor (int sourceSize, int n)
{
    Spans s;
    const double step = (double) sourceSize / n;
    for (int i = 0; i < n; ++i)
    {
        const double a = i * step, b = (i + 1) * step;
        const int k0 = (int) std::floor (a), k1 = juce::jmin ((int) std::ceil (b), sourceSize);
        s.first.push_back (k0);
        s.count.push_back (juce::jmax (0, k1 - k0));
        s.offset.push_back (s.weights.size());
        for (int k = k0; k < k1; ++k)
            s.weights.push_back ((float) ((std::min (b, k + 1.0) - std::max (a, (double) k)) / step));
    }
    return s;
}

// Four floats (alpha, red, green, blue) of one pixel's sums; the lanes are summed with the same
// separate multiplies and adds, in the same order, as four scalar sums would be.
#if NOLV_SSE2
struct Lanes
{
    __m128 v;
    static Lanes zero() noexcept { return { _mm_setzero_ps() }; }
    static Lanes load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    void addScaled (float w, Lanes x) noexcept { v = _mm_add_ps (v, _mm_mul_ps (_mm_set1_ps (w), x.v)); }
};
#else
struct Lanes
{
    float v[4];
    static Lanes zero() noexcept { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
    static Lanes load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept { std::copy (v, v + 4, p); }
    void addScaled (float w, Lanes x) noexcept
    {
        for (int c = 0; c < 4; ++c)
            v[c] += w * x.v[c];
    }
};
#endif

// The area-averaging resample, fed one source row at a time from the top. Each source row is
// first averaged across (into four sums per output column: alpha, red, green, blue), then added,
// with its weight, to the few output rows it lies under; an output row is written once the last
// source row under it has been added. The sums are formed in the same order as a resample that
// holds the whole picture, so both give the same bytes.
class AreaAverage
{
public:
    AreaAverage (int sourceWidth, int sourceHeight, int width, int height)
        : across (spansFor (sourceWidth, width)), down (spansFor (sourceHeight, height)), outWidth (width),
          outHeight (height), result (juce::Image::ARGB, width, height, false),
          out (result, juce::Image::BitmapData::writeOnly), sourceLine ((size_t) sourceWidth * 4),
          rowSums ((size_t) width * 4)
    {
    }

    // Where the next source row goes: (alpha, red, green, blue) per pixel, as floats.
    float* nextSourceLine() noexcept { return sourceLine.data(); }

    // Adds the row written into nextSourceLine().
    void addSourceLine()
    {
        const auto* line = sourceLine.data();
        auto* sums = rowSums.data();
        for (int x = 0; x < outWidth; ++x)
        {
            auto acc = Lanes::zero();
            const auto* w = &across.weights[across.offset[(size_t) x]];
            const auto* p = line + (size_t) across.first[(size_t) x] * 4;
            for (int i = 0, n = across.count[(size_t) x]; i < n; ++i, p += 4)
                acc.addScaled (w[i], Lanes::load (p));
            acc.store (sums + (size_t) x * 4);
        }

        // Output rows open as the first source row under them arrives.
        while (nextOpen < outHeight && down.first[(size_t) nextOpen] <= sourceRow)
        {
            if (spare.empty())
                spare.emplace_back ((size_t) outWidth * 4);
            open.push_back (std::move (spare.back()));
            spare.pop_back();
            std::fill (open.back().begin(), open.back().end(), 0.0f);
            ++nextOpen;
        }
        for (size_t k = 0; k < open.size(); ++k)
        {
            const int y = firstOpen + (int) k;
            const int j = sourceRow - down.first[(size_t) y];
            if (j < 0 || j >= down.count[(size_t) y])
                continue;
            const auto wy = down.weights[down.offset[(size_t) y] + (size_t) j];
            auto* sum = open[k].data();
            for (size_t i = 0, n = rowSums.size(); i < n; i += 4)
            {
                auto lanes = Lanes::load (sum + i);
                lanes.addScaled (wy, Lanes::load (sums + i));
                lanes.store (sum + i);
            }
        }
        ++sourceRow;
        while (! open.empty() && down.first[(size_t) firstOpen] + down.count[(size_t) firstOpen] <= sourceRow)
        {
            write (firstOpen, open.front());
            spare.push_back (std::move (open.front()));
            open.erase (open.begin());
            ++firstOpen;
        }
    }

    // The picture, once every source row went in; null while rows are missing.
    juce::Image finish() { return firstOpen == outHeight ? result : juce::Image(); }

private:
    void write (int y, const std::vector<float>& sum)
    {
        auto byte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) (v + 0.5f)); };
        auto* line = out.getLinePointer (y);
        for (int x = 0; x < outWidth; ++x)
        {
            const auto* v = &sum[(size_t) x * 4];
            reinterpret_cast<juce::PixelARGB*> (line + x * out.pixelStride)->setARGB (byte (v[0]), byte (v[1]), byte (v[2]), byte (v[3]));
        }
    }

    Spans across, down;
    int outWidth, outHeight;
    juce::Image result;
    juce::Image::BitmapData out;
    std::vector<float> sourceLine, rowSums;
    std::vector<std::vector<float>> open, spare;   // sums of output rows firstOpen, firstOpen + 1, ...; rows to reuse
    int firstOpen = 0, nextOpen = 0, sourceRow = 0;
};
} // namespace

std::optional<juce::Point<int>> sizeOf (Source s)
{
    if (s.isEmpty())
        return {};
    if (isPng (s))
    {
        // The first chunk is IHDR: width and height, big-endian, right after its type.
        const auto* p = static_cast<const unsigned char*> (s.data);
        if (p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R')
            return {};
        const auto w = be32 (p + 16), h = be32 (p + 20);
        if (w <= 0 || h <= 0)
            return {};
        return juce::Point<int> (w, h);
    }
    JpegRows jpeg (s.data, s.size);
    if (! jpeg.ok() || jpeg.width() <= 0 || jpeg.height() <= 0)
        return {};
    return juce::Point<int> (jpeg.width(), jpeg.height());
}

juce::Image decode (Source s)
{
    auto image = s.isEmpty() ? juce::Image() : juce::ImageFileFormat::loadFrom (s.data, s.size);
    count (image);
    return image;
}

juce::Image decodeScaled (Source s, int width, int height)
{
    if (s.isEmpty() || width < 1 || height < 1)
        return {};
    JpegRows jpeg (s.data, s.size);
    if (! jpeg.ok() || jpeg.width() < 1 || jpeg.height() < 1)
        return {};
    const int sourceWidth = jpeg.width(), sourceHeight = jpeg.height();
    AreaAverage average (sourceWidth, sourceHeight, width, height);
    for (int y = 0; y < sourceHeight; ++y)
    {
        const auto* row = jpeg.nextRow();
        if (row == nullptr)
            return {};
        auto* line = average.nextSourceLine();
        for (int x = 0; x < sourceWidth; ++x, row += 3, line += 4)
        {
            line[0] = 255.0f;
            line[1] = row[0];
            line[2] = row[1];
            line[3] = row[2];
        }
        average.addSourceLine();
    }
    auto image = average.finish();
    count (image);
    return image;
}

int decodeCount() noexcept { return decodes.load(); }
int decodesOnMessageThread() noexcept { return onMessageThread.load(); }
juce::int64 decodedPixels() noexcept { return pixels.load(); }
} // namespace nolvui
