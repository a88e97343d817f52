// Filling rectangles with brushes.
#pragma once

#include "ce/gdi/dc.h"

// Fills the rectangle (DC coordinates) within the DC's clip; FALSE with
// ERROR_INVALID_HANDLE for a stale DC or brush, FALSE on the screen DC.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
