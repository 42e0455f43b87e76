#pragma once

namespace nolvupdate
{
// The build's own version: sent in the update request's User-Agent and compared with the
// published version by the update badge, its click and the manual check's note. It must match
// the project version in CMakeLists.txt (a test holds them together).
inline constexpr const char* kProductVersion = "1.1.2";
} // namespace nolvupdate
