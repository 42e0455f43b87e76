#pragma once
// Whether this build may use SSE2 intrinsics: it is part of every x86-64 target (and of 32-bit
// x86 built for it). Where it is, NOLV_SSE2 is 1 and <emmintrin.h> is in; elsewhere NOLV_SSE2 is
// 0 and the code under `#if NOLV_SSE2` takes its plain form. The one place this is decided, for
// the render path's vector forms and the editor's picture resampling alike.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define NOLV_SSE2 1
#else
 #define NOLV_SSE2 0
#endif
