// The CRC-32 of a block measured into a progress bar: a worker thread runs
// the checksum over its own copy of the block in steps, moves the bar after
// each step and tells the bar's parent the result.
#pragma once
#include "brx/crc32.h"

constexpr UINT PBM_SETPOS = 1026;
constexpr UINT PBM_SETRANGE32 = 1030;
// To the progress bar's parent when the checksum is done: wParam the
// worker's thread handle, lParam the CRC-32.
constexpr UINT kCrcDoneMessage = 44465;
// The bytes the worker checks between two moves of the bar.
constexpr unsigned kCrcProgressStep = 102400;

// Crc32::Compute with a progress bar: 0 for null data or a length of 0. When
// progress is no window, the CRC-32 of the bytes at once. Otherwise the worker
// starts on a private copy (the caller's block may go at once) and its thread
// handle is returned, 0 when no thread could be started; the caller closes
// the handle.
