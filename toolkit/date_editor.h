// The native date and time editor's side of the date field: the weekday of
// the calendar and the formatting of the field's two display texts.
#pragma once

#include <cstdint>

// 0 Sunday .. 6 Saturday, for any year (months 0..11).
int32_t JoeDateEditor_weekday(int32_t year, int32_t month, int32_t day);

// Writes the date field's display text of `part` into the buffer `target`:
// part 1 the date ("Mon, 07 Dec 2026", "<date>" without a value), part 2
// the time on a 12-hour dial ("01:05:00 PM", "<time>"); other parts write
// nothing.
void JoeDateEditor_formatText(int32_t component, int32_t part, int32_t target);
