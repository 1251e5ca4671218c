#pragma once
// Movable global memory blocks of the platform (the clipboard's currency): allocated with a
// size, locked to get their address, freed by whoever owns them.

#include <cstddef>

#include "platform/gui/win_types.h"

struct c_global_block;
using HGLOBAL = c_global_block*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Returns null on success, as the platform's.
HGLOBAL GlobalFree(HGLOBAL block);
