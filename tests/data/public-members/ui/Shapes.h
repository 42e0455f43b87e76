#pragma once
// Classes for the public-member check to judge (tests/scripts/public_data_members.py): a record
// that check names, and one with the same bare name in another namespace, which it must not
// take for it. Read by the check only, never compiled.
#include <cstddef>

namespace nolvui
{
struct Source
{
    const void* data = nullptr;
    size_t size = 0;

    bool isEmpty() const noexcept { return size == 0; }
};
} // namespace nolvui

namespace elsewhere
{
struct Source
{
    void play();
    int position = 0;
};
} // namespace elsewhere
