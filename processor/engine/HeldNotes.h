#pragma once
// The keys held down (render thread only), oldest first: the last one has priority (it sounds,
// and when it is let go the one before it sounds again). A key pressed again moves to the end.
// Room for every note number is part of the object, so pressing never allocates.
#include <array>

namespace nolvengine
{
class HeldNotes
{
public:
    struct Note
    {
        int number;
        float velocity;
    };

    void reset() noexcept { count = 0; }

    // Onto the end, out of where it was held before.
    void press (int number, float velocity) noexcept
    {
        release (number);
        if (count < (int) notes.size())
            notes[(size_t) count++] = { number, velocity };
    }

    // Out of the list wherever it is, the order of the others kept.
    void release (int number) noexcept
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (notes[(size_t) i].number != number)
                notes[(size_t) kept++] = notes[(size_t) i];
        count = kept;
    }

    bool holds (int number) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (notes[(size_t) i].number == number)
                return true;
        return false;
    }
    bool empty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    const Note& last() const noexcept { return notes[(size_t) count - 1]; }   // not while empty

private:
    std::array<Note, 128> notes {};
    int count = 0;
};
} // namespace nolvengine
